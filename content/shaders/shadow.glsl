#version 330 core
// Depth only, from the sun: what casts shadows.
//! queue geometry
//! shadows off
precision highp float;

uniform mat4 u_viewProj;
uniform mat4 u_model;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
void main() { gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0)); }
#endif

#ifdef FRAGMENT
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(1.0); }
#endif
