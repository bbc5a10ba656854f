#version 330 core
// Blended particles (smoke, dust), drawn back to front.
//! queue 3100
//! blend alpha
//! zwrite off
//! cull off
//! property _TintColor color 1 1 1 1
//! property _MainTex texture particle
#include "include/particles-body.glsl"
