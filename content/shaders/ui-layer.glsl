#version 330 core
// The interface drawn once into a picture of its own, laid over the scene where it has pixels:
// premultiplied colour, one texel per screen pixel.
//! queue overlay
//! blend premultiplied
//! zwrite off
//! ztest always
//! cull off
//! shadows off
precision highp float;

uniform vec4 u_screen; // (width, height, 1 / width, 1 / height) [px]
uniform sampler2D u_mainTex;

#ifdef VERTEX
layout(location = 0) in vec2 a_position;
layout(location = 3) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position * u_screen.zw * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
void main() { o_color = texture(u_mainTex, v_uv); }
#endif
