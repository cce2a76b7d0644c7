#pragma once

// Values that carry their derivatives by each of the memory model's parameters (forward-mode
// differentiation), for the optimiser: the descent needs the gradient of the loss, and with 21
// parameters carrying them along every step is the cheapest way. Plain numbers go through the same
// functions (expOf, logOf, powOf, value), so one model serves both. For the optimiser's sources only.

#include <array>
#include <cmath>
#include <cstddef>

namespace kzw::fsrs::training {

constexpr int Count = 21; // the parameters

// A value with its derivatives by every parameter.
struct Dual {
    double v = 0;
    std::array<double, Count> d{};

    Dual() = default;
    Dual(double value) : v(value) {}
    static Dual parameter(double value, int index) {
        Dual x(value);
        x.d[size_t(index)] = 1;
        return x;
    }
};

// f(x) with f'(x) = slope: the chain rule.
inline Dual chain(const Dual& x, double value, double slope) {
    Dual r(value);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = slope * x.d[size_t(i)];
    return r;
}

inline Dual operator+(const Dual& a, const Dual& b) {
    Dual r(a.v + b.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = a.d[size_t(i)] + b.d[size_t(i)];
    return r;
}
inline Dual operator-(const Dual& a, const Dual& b) {
    Dual r(a.v - b.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = a.d[size_t(i)] - b.d[size_t(i)];
    return r;
}
inline Dual operator+(const Dual& a, double b) {
    Dual r = a;
    r.v += b;
    return r;
}
inline Dual operator+(double a, const Dual& b) {
    return b + a;
}
inline Dual operator-(const Dual& a, double b) {
    return a + -b;
}
inline Dual operator-(double a, const Dual& b) {
    return chain(b, a - b.v, -1);
}
inline Dual operator*(const Dual& a, double b) {
    return chain(a, a.v * b, b);
}
inline Dual operator*(double a, const Dual& b) {
    return chain(b, a * b.v, a);
}
inline Dual operator/(const Dual& a, double b) {
    return chain(a, a.v / b, 1 / b);
}
inline Dual operator-(const Dual& a) {
    return chain(a, -a.v, -1);
}
inline Dual operator*(const Dual& a, const Dual& b) {
    Dual r(a.v * b.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = a.d[size_t(i)] * b.v + a.v * b.d[size_t(i)];
    return r;
}
inline Dual operator/(const Dual& a, const Dual& b) {
    Dual r(a.v / b.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = (a.d[size_t(i)] * b.v - a.v * b.d[size_t(i)]) / (b.v * b.v);
    return r;
}
inline double expOf(double x) {
    return std::exp(x);
}
inline double logOf(double x) {
    return std::log(x);
}
inline double powOf(double x, double y) {
    return std::pow(x, y);
}
inline Dual expOf(const Dual& x) {
    const double e = std::exp(x.v);
    return chain(x, e, e);
}
inline Dual logOf(const Dual& x) {
    return chain(x, std::log(x.v), 1 / x.v);
}
// x^y for x > 0.
inline Dual powOf(const Dual& x, const Dual& y) {
    const double p = std::pow(x.v, y.v);
    Dual r(p);
    const double byX = y.v * std::pow(x.v, y.v - 1);
    const double byY = p * std::log(x.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = byX * x.d[size_t(i)] + byY * y.d[size_t(i)];
    return r;
}

inline double value(double x) {
    return x;
}
inline double value(const Dual& x) {
    return x.v;
}

// Bounded to [low, high]; outside the bounds the value no longer moves with the parameters.
template <typename T> T clamped(const T& x, double low, double high) {
    if (value(x) < low)
        return T(low);
    if (value(x) > high)
        return T(high);
    return x;
}
template <typename T> T smaller(const T& a, const T& b) {
    return value(b) < value(a) ? b : a;
}

// The model the scheduler uses, unrounded, over parameters of type T (plain or with derivatives).
} // namespace kzw::fsrs::training
