#version 330 core
// Glowing particles (flames, sparks): added to what is behind them.
//! queue 3200
//! blend additive
//! zwrite off
//! cull off
//! property _TintColor color 1 1 1 1
//! property _MainTex texture particle
#include "include/particles-body.glsl"
