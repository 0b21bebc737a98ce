#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/d3dx9.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tol = 1e-5f) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(expected.m[i][j], actual.m[i][j], tol) << "element _" << i + 1 << j + 1;
    }
  }
}

D3DXVECTOR4 Apply(const D3DXMATRIX& m, float x, float y, float z) {
  D3DXVECTOR3 v(x, y, z);
  D3DXVECTOR4 out;
  D3DXVec3Transform(&out, &v, &m);
  return out;
}

TEST(D3DXMath, MultiplyAppliesLeftOperandFirst) {
  D3DXMATRIX s, t, st;
  D3DXMatrixScaling(&s, 2, 3, 4);
  D3DXMatrixTranslation(&t, 10, 20, 30);
  D3DXMatrixMultiply(&st, &s, &t);
  ExpectMatrixNear(D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1), st);
  EXPECT_EQ(st, s * t);
  // The output may alias an input.
  D3DXMatrixMultiply(&s, &s, &t);
  EXPECT_EQ(st, s);
  D3DXVECTOR4 p = Apply(st, 1, 1, 1);
  EXPECT_EQ(D3DXVECTOR4(12, 23, 34, 1), p);

  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  EXPECT_EQ(st, id * st);
  EXPECT_FLOAT_EQ(20.0f, st(3, 1));
}

TEST(D3DXMath, RotationsTurnAxesAsInALeftHandedSpace) {
  struct Case {
    D3DXMATRIX* (*fn)(D3DXMATRIX*, float);
    D3DXVECTOR3 in, out;
  } cases[] = {
      {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
      {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
      {D3DXMatrixRotationY, {1, 0, 0}, {0, 0, -1}},
      {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    D3DXMATRIX r;
    c.fn(&r, kPi / 2);
    D3DXVECTOR4 p = Apply(r, c.in.x, c.in.y, c.in.z);
    EXPECT_NEAR(c.out.x, p.x, 1e-6f);
    EXPECT_NEAR(c.out.y, p.y, 1e-6f);
    EXPECT_NEAR(c.out.z, p.z, 1e-6f);
  }
}

TEST(D3DXMath, YawPitchRollRollsFirstThenPitchesThenYaws) {
  D3DXMATRIX m;
  // Roll takes +x to +y, a yaw about y then leaves it; the other order would end on -z.
  D3DXMatrixRotationYawPitchRoll(&m, kPi / 2, 0, kPi / 2);
  D3DXVECTOR4 p = Apply(m, 1, 0, 0);
  EXPECT_NEAR(0, p.x, 1e-6f);
  EXPECT_NEAR(1, p.y, 1e-6f);
  EXPECT_NEAR(0, p.z, 1e-6f);
  // Pitch before yaw: +y pitched a quarter turn is +z, yawed a quarter turn is +x.
  D3DXMatrixRotationYawPitchRoll(&m, kPi / 2, kPi / 2, 0);
  p = Apply(m, 0, 1, 0);
  EXPECT_NEAR(1, p.x, 1e-6f);
  EXPECT_NEAR(0, p.y, 1e-6f);
  EXPECT_NEAR(0, p.z, 1e-6f);
}

TEST(D3DXMath, AffineTransformation2DScalesThenRotatesPositiveTowardYThenTranslates) {
  D3DXMATRIX m;
  D3DXVECTOR2 t(10, 20);
  D3DXMatrixAffineTransformation2D(&m, 2.0f, nullptr, kPi / 2, &t);
  ExpectMatrixNear(D3DXMATRIX(0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1), m);
  D3DXVECTOR4 p = Apply(m, 1, 0, 0);
  EXPECT_NEAR(10, p.x, 1e-5f);
  EXPECT_NEAR(22, p.y, 1e-5f);

  // Rotation about a centre: half a turn about (5, 5) takes (6, 5) to (4, 5); scaling happens first,
  // about the origin: (3, 2.5) scaled by 2 is (6, 5).
  D3DXVECTOR2 centre(5, 5);
  D3DXMatrixAffineTransformation2D(&m, 2.0f, &centre, kPi, nullptr);
  p = Apply(m, 3, 2.5f, 0);
  EXPECT_NEAR(4, p.x, 1e-5f);
  EXPECT_NEAR(5, p.y, 1e-5f);
  EXPECT_NEAR(0, p.z, 1e-6f);
  EXPECT_NEAR(1, p.w, 1e-6f);

  // No centre, no translation, no rotation: a plain x/y scale that keeps z.
  D3DXMatrixAffineTransformation2D(&m, 3.0f, nullptr, 0.0f, nullptr);
  ExpectMatrixNear(D3DXMATRIX(3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), m);
}

TEST(D3DXMath, OrthoOffCenterMapsPixelCentresToClipEdges) {
  D3DXMATRIX m;
  D3DXMatrixOrthoOffCenterLH(&m, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
  ExpectMatrixNear(
      D3DXMATRIX(2.0f / 800, 0, 0, 0, 0, -2.0f / 600, 0, 0, 0, 0, 1, 0, -801.0f / 800, 601.0f / 600, 0, 1), m,
      1e-6f);
  D3DXVECTOR4 a = Apply(m, 0.5f, 0.5f, 0), b = Apply(m, 800.5f, 600.5f, 1),
              c = Apply(m, 400.5f, 300.5f, 0.5f);
  EXPECT_NEAR(-1, a.x, 1e-6f);
  EXPECT_NEAR(1, a.y, 1e-6f);
  EXPECT_NEAR(0, a.z, 1e-6f);
  EXPECT_NEAR(1, b.x, 1e-6f);
  EXPECT_NEAR(-1, b.y, 1e-6f);
  EXPECT_NEAR(1, b.z, 1e-6f);
  EXPECT_NEAR(0, c.x, 1e-6f);
  EXPECT_NEAR(0, c.y, 1e-6f);
  EXPECT_NEAR(0.5f, c.z, 1e-6f);
}

TEST(D3DXMath, PerspectiveFovMapsNearAndFarToZeroAndOne) {
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, kPi / 2, 2.0f, 1.0f, 3.0f);
  ExpectMatrixNear(D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0), m);
  D3DXVECTOR4 nearPt = Apply(m, 0, 0, 1), farPt = Apply(m, 2, 3, 3);
  EXPECT_NEAR(0, nearPt.z / nearPt.w, 1e-6f);
  EXPECT_NEAR(1, farPt.z / farPt.w, 1e-6f);
  EXPECT_NEAR(1.0f / 3, farPt.x / farPt.w, 1e-6f);  // x 2 at depth 3 with half width 6
  EXPECT_NEAR(1, farPt.y / farPt.w, 1e-6f);

  // The transition camera: a field of view a little under a quarter turn.
  D3DXMatrixPerspectiveFovLH(&m, 0.785375f, 4.0f / 3.0f, 1.0f, 10000.0f);
  float yScale = 1.0f / std::tan(0.785375f / 2);
  EXPECT_NEAR(yScale, m._22, 1e-5f);
  EXPECT_NEAR(yScale * 0.75f, m._11, 1e-5f);
  EXPECT_NEAR(10000.0f / 9999.0f, m._33, 1e-6f);
  EXPECT_NEAR(-10000.0f / 9999.0f, m._43, 1e-6f);
}

TEST(D3DXMath, LookAtPutsTheEyeAtTheOriginLookingDownZ) {
  D3DXMATRIX m;
  D3DXVECTOR3 eye(0, 0, -2500), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&m, &eye, &at, &up);
  ExpectMatrixNear(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2500, 1), m);

  // Looking from +x toward the origin: world -x is view +z, world +z is view +x.
  eye = D3DXVECTOR3(1, 0, 0);
  D3DXMatrixLookAtLH(&m, &eye, &at, &up);
  ExpectMatrixNear(D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1), m);
  D3DXVECTOR4 p = Apply(m, 1, 0, 0);
  EXPECT_NEAR(0, p.x, 1e-6f);
  EXPECT_NEAR(0, p.y, 1e-6f);
  EXPECT_NEAR(0, p.z, 1e-6f);
}

TEST(D3DXMath, HermiteCurve) {
  // The morpher's ease: from (0, 0) to (1, 0.25) with tangents (1, 0); 4 y = 3 s^2 - 2 s^3 and x = s.
  D3DXVECTOR2 v1(0, 0), t1(1, 0), v2(1, 0.25f), t2(1, 0), out;
  for (float s : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
    D3DXVec2Hermite(&out, &v1, &t1, &v2, &t2, s);
    EXPECT_NEAR(s, out.x, 1e-6f) << s;
    EXPECT_NEAR(3 * s * s - 2 * s * s * s, 4 * out.y, 1e-6f) << s;
  }
  // Tangents shape the middle: from 0 to 0 with tangent 1 then -1 peaks at s = 0.5 with 0.25.
  D3DXVECTOR2 z(0, 0), up(0, 1), down(0, -1);
  D3DXVec2Hermite(&out, &z, &up, &z, &down, 0.5f);
  EXPECT_NEAR(0.25f, out.y, 1e-6f);
}

TEST(D3DXMath, NormalizeKeepsZeroAtZero) {
  D3DXVECTOR2 v2(3, 4), zero2(0, 0), out2;
  D3DXVec2Normalize(&out2, &v2);
  EXPECT_NEAR(0.6f, out2.x, 1e-6f);
  EXPECT_NEAR(0.8f, out2.y, 1e-6f);
  D3DXVec2Normalize(&out2, &zero2);
  EXPECT_EQ(zero2, out2);
  D3DXVec2Normalize(&v2, &v2);  // in place
  EXPECT_NEAR(1.0f, std::hypot(v2.x, v2.y), 1e-6f);

  D3DXVECTOR3 v3(0, -3, 4), zero3(0, 0, 0), out3;
  D3DXVec3Normalize(&out3, &v3);
  EXPECT_NEAR(0, out3.x, 1e-6f);
  EXPECT_NEAR(-0.6f, out3.y, 1e-6f);
  EXPECT_NEAR(0.8f, out3.z, 1e-6f);
  D3DXVec3Normalize(&out3, &zero3);
  EXPECT_EQ(zero3, out3);
}

TEST(D3DXMath, Vec3TransformKeepsW) {
  D3DXMATRIX proj;
  D3DXMatrixPerspectiveFovLH(&proj, kPi / 2, 1.0f, 1.0f, 3.0f);
  D3DXVECTOR4 p = Apply(proj, 1, 2, 2);
  EXPECT_NEAR(1, p.x, 1e-6f);
  EXPECT_NEAR(2, p.y, 1e-6f);
  EXPECT_NEAR(1.5f, p.z, 1e-6f);
  EXPECT_NEAR(2, p.w, 1e-6f);
}

}  // namespace
