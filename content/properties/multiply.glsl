// Multiply blend mode. The layer draws the image alone into a scratch picture and copies the
// background under it into a second one; this program combines them and its result replaces the
// target.
//
// Calling convention: the layer declares `uniform sampler2D Texture0, Texture1` and calls
//     vec4 PS(vec4 color, vec2 uv, vec2 uv2)
// for every pixel: color is the vertex colour, uv the place in Texture0 (the drawn image), uv2 the
// place in Texture1 (the background copy). Both pictures hold premultiplied alpha, and so does the
// result.
//
// Multiply darkens: the colours are multiplied, where either is missing the other shows through.

vec4 PS(vec4 color, vec2 uv, vec2 uv2) {
    vec4 s = texture(Texture0, uv) * color;
    vec4 d = texture(Texture1, uv2);
    vec3 rgb = s.rgb * (1.0 - d.a) + d.rgb * (1.0 - s.a) + s.rgb * d.rgb;
    return vec4(rgb, s.a + d.a - s.a * d.a);
}
