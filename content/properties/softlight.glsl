// Soft light blend mode. The layer draws the image alone into a scratch picture and copies the
// background under it into a second one; this program combines them and its result replaces the
// target.
//
// Calling convention: the layer declares `uniform sampler2D Texture0, Texture1` and calls
//     vec4 PS(vec4 color, vec2 uv, vec2 uv2)
// for every pixel: color is the vertex colour, uv the place in Texture0 (the drawn image), uv2 the
// place in Texture1 (the background copy). Both pictures hold premultiplied alpha, and so does the
// result.
//
// Soft light gently darkens the background where the image is darker than one half and lightens it
// where it is brighter (per channel, on straight colours):
//     s <= 1/2: d - (1 - 2 s) d (1 - d)
//     s >  1/2: d + (2 s - 1) (D(d) - d), D(d) = ((16 d - 12) d + 4) d up to d = 1/4, else sqrt(d)

vec3 Straight(vec4 c) {
    return c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
}

vec4 PS(vec4 color, vec2 uv, vec2 uv2) {
    vec4 s = texture(Texture0, uv) * color;
    vec4 d = texture(Texture1, uv2);
    vec3 cs = Straight(s);
    vec3 cd = Straight(d);
    vec3 curve = mix(((16.0 * cd - 12.0) * cd + 4.0) * cd, sqrt(cd), step(0.25, cd));
    vec3 darken = cd - (1.0 - 2.0 * cs) * cd * (1.0 - cd);
    vec3 lighten = cd + (2.0 * cs - 1.0) * (curve - cd);
    vec3 mixed = mix(darken, lighten, step(0.5, cs));
    vec3 rgb = s.rgb * (1.0 - d.a) + d.rgb * (1.0 - s.a) + s.a * d.a * mixed;
    return vec4(rgb, s.a + d.a - s.a * d.a);
}
