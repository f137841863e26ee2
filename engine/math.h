// Small vector maths for a 2D game in 3D coordinates (z is only carried along).
#pragma once

#include <cmath>

namespace engine {

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
  Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
  constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
};

// True when two positions are the same to within a thousandth of a world unit.
inline bool NearlyEqual(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

}  // namespace engine
