#pragma once
// Plain component records of the spatial math: vec2, vec3 and vec4 (x, y, z, w
// in that order) and mat4, sixteen values row by row used with row vectors
// (translation in elements 12, 13, 14).

namespace VRX {

template <class T>
struct vec2 {
    T x{}, y{};
};

template <class T>
struct vec3 {
    T x{}, y{}, z{};
};

template <class T>
struct vec4 {
    T x{}, y{}, z{}, w{};
};

template <class T>
struct mat4 {
    T m[16]{};
    T& operator()(int row, int column) { return m[4 * row + column]; }
    const T& operator()(int row, int column) const { return m[4 * row + column]; }
    static mat4 Identity() {
        mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = T(1);
        return r;
    }
};

}  // namespace VRX
