// D3DX maths for row vectors in a left-handed space.
#include <cmath>

#include "platform/d3dx9math.h"

namespace {

// Row i of a times column j of b, built in a local matrix first, so callers may pass an out that
// is also an input. With row vectors, v * (a * b) applies a before b.
D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}

D3DXMATRIX Identity() {
  return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

float Dot3(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 Cross3(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero-length vector comes back as zero instead of dividing by zero. LookAt and Vec3Normalize
// rely on this.
D3DXVECTOR3 Normalized3(const D3DXVECTOR3& v) {
  float len = std::sqrt(Dot3(v, v));
  if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
  return v / len;
}

}  // namespace

// Reads 16 floats in row-major order, so f16[4] becomes _21 and f16[12..14] are the translation.
D3DXMATRIX::D3DXMATRIX(const float* f16) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m[i][j] = f16[i * 4 + j];
  }
}

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43,
                       float f44) {
  _11 = f11, _12 = f12, _13 = f13, _14 = f14;
  _21 = f21, _22 = f22, _23 = f23, _24 = f24;
  _31 = f31, _32 = f32, _33 = f33, _34 = f34;
  _41 = f41, _42 = f42, _43 = f43, _44 = f44;
}

// Multiply returns a new matrix, so m *= m squares m instead of reading half-written entries.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
  return *this = Multiply(*this, mat);
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m[i][j] += mat.m[i][j];
  }
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m[i][j] -= mat.m[i][j];
  }
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m[i][j] *= f;
  }
  return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
  return Multiply(*this, mat);
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const {
  D3DXMATRIX r = *this;
  return r += mat;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const {
  D3DXMATRIX r = *this;
  return r -= mat;
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const {
  D3DXMATRIX r = *this;
  return r *= f;
}

// Compares entries exactly, with no tolerance. A NaN entry makes a matrix unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (m[i][j] != mat.m[i][j]) return false;
    }
  }
  return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = Identity();
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  *out = Multiply(*a, *b);
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return out;
}

// Row 2 is (0, c, s), so +y turns toward +z. At angle pi/2, (0, 1, 0) becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

// Row 3 is (s, 0, c), so +z turns toward +x. At angle pi/2, (0, 0, 1) becomes (1, 0, 0).
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

// (1, 0, 0) times this matrix gives (c, s, 0). At pi/2 that is (0, 1, 0), matching the header's +x
// toward +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// The product rz * rx * ry applies the leftmost matrix first, because these are row vectors. So
// roll happens, then pitch, then yaw.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  D3DXMATRIX rz, rx, ry;
  D3DXMatrixRotationZ(&rz, roll);
  D3DXMatrixRotationX(&rx, pitch);
  D3DXMatrixRotationY(&ry, yaw);
  *out = rz * rx * ry;
  return out;
}

// Example with l = 0 and r = 800: x is scaled by 2/800 and offset by 800/-800 = -1. So x = 0 maps
// to -1 and x = 800 maps to 1. For z, zn gives zn/(zf-zn) + zn/(zn-zf) = 0.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf) {
  *out = D3DXMATRIX(2.0f / (r - l), 0, 0, 0,    //
                    0, 2.0f / (t - b), 0, 0,    //
                    0, 0, 1.0f / (zf - zn), 0,  //
                    (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
  return out;
}

// The 1 in row 3 copies view z into w for the divide. Here z' = (z*zf - zn*zf)/(zf-zn), so z = zn
// gives 0 and z = zf gives zf, which is 1 after dividing by w = zf. With fovy = pi/2, yScale is 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  float yScale = 1.0f / std::tan(fovy * 0.5f);
  float xScale = yScale / aspect;
  *out = D3DXMATRIX(xScale, 0, 0, 0,          //
                    0, yScale, 0, 0,          //
                    0, 0, zf / (zf - zn), 1,  //
                    0, 0, -zn * zf / (zf - zn), 0);
  return out;
}

// Example with eye (0, 0, -5), at the origin and up (0, 1, 0): the axes come out as x (1, 0, 0), y
// (0, 1, 0), z (0, 0, 1). The last row is (0, 0, 5), which moves the eye to the origin. If up is
// parallel to the view direction, xaxis and yaxis come out zero.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 zaxis = Normalized3(*at - *eye);
  D3DXVECTOR3 xaxis = Normalized3(Cross3(*up, zaxis));
  // The cross product of two orthogonal unit vectors is already unit length, so yaxis needs no
  // normalising.
  D3DXVECTOR3 yaxis = Cross3(zaxis, xaxis);
  *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0,  //
                    xaxis.y, yaxis.y, zaxis.y, 0,  //
                    xaxis.z, yaxis.z, zaxis.z, 0,  //
                    -Dot3(xaxis, *eye), -Dot3(yaxis, *eye), -Dot3(zaxis, *eye), 1);
  return out;
}

// The bottom row is centre - centre*R + translation; the centre is not scaled. Example with
// scaling 1, rotation pi/2 and centre (1, 0): the row is (1, -1), and (1, 0) maps to itself.
D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, float scaling,
                                             const D3DXVECTOR2* rotationCenter, float rotation,
                                             const D3DXVECTOR2* translation) {
  // p' = ((p * scaling) - centre) * R + centre + translation, with R turning +x toward +y.
  float c = std::cos(rotation), s = std::sin(rotation);
  // A null centre or null translation counts as (0, 0).
  float cx = rotationCenter ? rotationCenter->x : 0.0f;
  float cy = rotationCenter ? rotationCenter->y : 0.0f;
  float tx = translation ? translation->x : 0.0f;
  float ty = translation ? translation->y : 0.0f;
  *out = D3DXMATRIX(scaling * c, scaling * s, 0, 0,   //
                    -scaling * s, scaling * c, 0, 0,  //
                    0, 0, 1, 0,                       //
                    cx - (cx * c - cy * s) + tx, cy - (cx * s + cy * c) + ty, 0, 1);
  return out;
}

// A zero vector gives zero rather than NaN.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  float len = std::sqrt(v->x * v->x + v->y * v->y);
  *out = len == 0.0f ? D3DXVECTOR2(0.0f, 0.0f) : *v / len;
  return out;
}

// h1 and h3 are 1 at s = 0 and s = 1 respectively, and h2 and h4 vanish at both ends, so the curve
// passes through v1 and v2. At s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1,
                             const D3DXVECTOR2* v2, const D3DXVECTOR2* t2, float s) {
  float s2 = s * s, s3 = s2 * s;
  float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h2 = s3 - 2.0f * s2 + s;
  float h3 = -2.0f * s3 + 3.0f * s2;
  float h4 = s3 - s2;
  *out = *v1 * h1 + *t1 * h2 + *v2 * h3 + *t2 * h4;
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  *out = Normalized3(*v);
  return out;
}

// w is taken as 1, so row 4 adds the translation. The result is not divided by its w; under a
// perspective matrix w holds view z.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  float x = v->x, y = v->y, z = v->z;
  *out = D3DXVECTOR4(
      x * m->_11 + y * m->_21 + z * m->_31 + m->_41, x * m->_12 + y * m->_22 + z * m->_32 + m->_42,
      x * m->_13 + y * m->_23 + z * m->_33 + m->_43, x * m->_14 + y * m->_24 + z * m->_34 + m->_44);
  return out;
}
