// The sky's vertex stage: one triangle that covers the screen, handing each pixel the near and
// far points of its view ray (the fragment stage divides them by w) through u_invViewProj.
#ifdef VERTEX
out vec4 v_near;
out vec4 v_far;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_near = u_invViewProj * vec4(p, -1.0, 1.0);
    v_far = u_invViewProj * vec4(p, 0.5, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
#endif
