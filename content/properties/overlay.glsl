// Overlay blend mode. The layer draws the image alone into a scratch picture and copies the
// background under it into a second one; this program combines them and its result replaces the
// target.
//
// Calling convention: the layer declares `uniform sampler2D Texture0, Texture1` and calls
//     vec4 PS(vec4 color, vec2 uv, vec2 uv2)
// for every pixel: color is the vertex colour, uv the place in Texture0 (the drawn image), uv2 the
// place in Texture1 (the background copy). Both pictures hold premultiplied alpha, and so does the
// result.
//
// Overlay multiplies where the background is dark and screens where it is light (per channel, on
// straight colours): 2 s d below a background of one half, 1 - 2 (1 - s)(1 - d) above.

vec3 Straight(vec4 c) {
    return c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
}

vec4 PS(vec4 color, vec2 uv, vec2 uv2) {
    vec4 s = texture(Texture0, uv) * color;
    vec4 d = texture(Texture1, uv2);
    vec3 cs = Straight(s);
    vec3 cd = Straight(d);
    vec3 dark = 2.0 * cs * cd;
    vec3 light = 1.0 - 2.0 * (1.0 - cs) * (1.0 - cd);
    vec3 mixed = mix(dark, light, step(0.5, cd));
    vec3 rgb = s.rgb * (1.0 - d.a) + d.rgb * (1.0 - s.a) + s.a * d.a * mixed;
    return vec4(rgb, s.a + d.a - s.a * d.a);
}
