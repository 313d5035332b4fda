// Internal templates shared by the matrix sources (both body precisions).
#pragma once

#include <cmath>
#include <cstdint>

#include "pexal/PX_Matrix.h"

namespace px_geometry {

template <class B, class T>
void set_identity(B& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) b.elements[r][c] = (r == c) ? T(1) : T(0);
    b.uniform_scale_value = T(1);
    b.type_code = 0;
}

// Steps 2 to 4 of `set`: rows r0..r2 become the linear part; the uniform scale and
// the type code are derived from them. The code is combined into b.type_code.
template <class B, class T>
void classify_rows(B& b, T const r0[3], T const r1[3], T const r2[3]) {
    T const l0 = std::sqrt((r0[0] * r0[0] + r0[1] * r0[1]) + r0[2] * r0[2]);
    T const l1 = std::sqrt((r1[0] * r1[0] + r1[1] * r1[1]) + r1[2] * r1[2]);
    T const l2 = std::sqrt((r2[0] * r2[0] + r2[1] * r2[1]) + r2[2] * r2[2]);
    uint32_t code = 0;
    if (l0 == l1 && l0 == l2) {
        b.uniform_scale_value = l0;
        if (l0 != T(1)) code |= 1;
    } else {
        b.uniform_scale_value = T(0);
        code |= 1;
    }
    if (r0[0] != T(1)) code |= 1;
    if (r0[1] != T(0)) code |= 2;
    if (r0[2] != T(0)) code |= 2 | 8;
    if (r1[0] != T(0)) code |= 2;
    if (r1[1] != T(1)) code |= 1;
    if (r1[2] != T(0)) code |= 2 | 8;
    if (r2[0] != T(0) || r2[1] != T(0)) code |= 2 | 8;
    if (r2[2] != T(1)) code |= 1 | 8;
    b.type_code |= code;
    T const* rows[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) b.elements[r][c] = rows[r][c];
        b.elements[r][3] = T(0);
    }
    b.elements[3][0] = T(0);
    b.elements[3][1] = T(0);
    b.elements[3][2] = T(0);
    b.elements[3][3] = T(1);
}

template <class B, class T>
void copy_values(B const& src, B& dst) {
    dst.precision = src.precision;
    dst.type_code = src.type_code;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) dst.elements[r][c] = src.elements[r][c];
    dst.uniform_scale_value = src.uniform_scale_value;
}


// R = M * B into separate storage r; sums are formed left to right.
template <class T>
void product_elements(T const (&m)[4][4], T const (&b)[4][4], T (&r)[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = ((m[i][0] * b[0][j] + m[i][1] * b[1][j]) + m[i][2] * b[2][j]) + m[i][3] * b[3][j];
}

template <class T>
inline T scale_product(T a, T b) {
    return (a == T(0) || b == T(0)) ? T(0) : a * b;
}

}  // namespace px_geometry
