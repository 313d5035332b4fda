#include "glyphkit14/DistanceTransform.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
constexpr double Sqrt2 = 1.4142136;
constexpr double Far = 1000000.0;
constexpr double Epsilon = 0.001;
}  // namespace

extern "C" void computegradient(double* img, int w, int h, double* gx, double* gy)
{
    if (w < 3 || h < 3)
        return;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            int const k = y * w + x;
            if (img[k] > 0.0 && img[k] < 1.0) {
                gx[k] = -img[k - w - 1] - Sqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] + Sqrt2 * img[k + 1] +
                        img[k + w + 1];
                gy[k] = -img[k - w - 1] - Sqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] + Sqrt2 * img[k + w] +
                        img[k + w + 1];
                double const g = gx[k] * gx[k] + gy[k] * gy[k];
                if (g > 0.0) {
                    double const l = std::sqrt(g);
                    gx[k] /= l;
                    gy[k] /= l;
                }
            }
        }
    }
}

extern "C" double edgedf(double gx, double gy, double a)
{
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    double const l = std::sqrt(gx * gx + gy * gy);
    if (l > 0.0) {
        gx /= l;
        gy /= l;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) {
        double const t = gx;
        gx = gy;
        gy = t;
    }
    double const a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

extern "C" double distaa3(double* img, double* gx, double* gy, int w, int c, int xc, int yc, int xi, int yi)
{
    int const closest = c - xc - yc * w;
    double a = img[closest];
    if (a > 1.0)
        a = 1.0;
    if (a < 0.0)
        a = 0.0;
    if (a == 0.0)
        return Far;
    double const dx = xi, dy = yi;
    double const di = std::sqrt(dx * dx + dy * dy);
    double const df = di == 0.0 ? edgedf(gx[closest], gy[closest], a) : edgedf(dx, dy, a);
    return di + df;
}

extern "C" void edtaa3(double* img, double* gx, double* gy, int w, int h, short* distx, short* disty, double* dist)
{
    int const n = w * h;
    for (int i = 0; i < n; ++i) {
        distx[i] = 0;
        disty[i] = 0;
        if (img[i] <= 0.0)
            dist[i] = Far;
        else if (img[i] < 1.0)
            dist[i] = edgedf(gx[i], gy[i], img[i]);
        else
            dist[i] = 0.0;
    }

    bool changed = false;
    // Tests neighbour c of pixel i with offsets (cx + ox, cy + oy).
    auto test = [&](int i, int c, int ox, int oy) {
        int const nx = distx[c] + ox, ny = disty[c] + oy;
        double const d = distaa3(img, gx, gy, w, c, distx[c], disty[c], nx, ny);
        if (d < dist[i] - Epsilon) {
            distx[i] = static_cast<short>(nx);
            disty[i] = static_cast<short>(ny);
            dist[i] = d;
            changed = true;
        }
    };

    do {
        changed = false;
        // Forward pass.
        for (int y = 1; y < h; ++y) {
            int i = y * w;
            if (dist[i] > 0.0) {
                test(i, i - w, 0, 1);
                if (w > 1)
                    test(i, i - w + 1, -1, 1);
            }
            for (int x = 1; x < w - 1; ++x) {
                i = y * w + x;
                if (dist[i] <= 0.0)
                    continue;
                test(i, i - 1, 1, 0);
                test(i, i - w - 1, 1, 1);
                test(i, i - w, 0, 1);
                test(i, i - w + 1, -1, 1);
            }
            if (w > 1) {
                i = y * w + w - 1;
                if (dist[i] > 0.0) {
                    test(i, i - 1, 1, 0);
                    test(i, i - w - 1, 1, 1);
                    test(i, i - w, 0, 1);
                }
            }
            for (int x = w - 2; x >= 0; --x) {
                i = y * w + x;
                if (dist[i] <= 0.0)
                    continue;
                test(i, i + 1, -1, 0);
            }
        }
        // Backward pass.
        for (int y = h - 2; y >= 0; --y) {
            int i = y * w + w - 1;
            if (dist[i] > 0.0) {
                test(i, i + w, 0, -1);
                if (w > 1)
                    test(i, i + w - 1, 1, -1);
            }
            for (int x = w - 2; x > 0; --x) {
                i = y * w + x;
                if (dist[i] <= 0.0)
                    continue;
                test(i, i + 1, -1, 0);
                test(i, i + w + 1, -1, -1);
                test(i, i + w, 0, -1);
                test(i, i + w - 1, 1, -1);
            }
            if (w > 1) {
                i = y * w;
                if (dist[i] > 0.0) {
                    test(i, i + 1, -1, 0);
                    test(i, i + w + 1, -1, -1);
                    test(i, i + w, 0, -1);
                }
            }
            for (int x = 1; x < w; ++x) {
                i = y * w + x;
                if (dist[i] <= 0.0)
                    continue;
                test(i, i - 1, 1, 0);
            }
        }
    } while (changed);
}

bool MakeDistanceMap(FT_GlyphSlot slot)
{
    int const rows = static_cast<int>(slot->bitmap.rows);
    int const cols = static_cast<int>(slot->bitmap.width);
    if (rows > DistanceMapMaxSide - 2 * DistanceMapSpread || cols > DistanceMapMaxSide - 2 * DistanceMapSpread)
        return false;
    int const W = cols + 2 * DistanceMapSpread, H = rows + 2 * DistanceMapSpread;
    std::size_t const n = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    auto* field = static_cast<unsigned char*>(std::malloc(n));
    if (field == nullptr)
        return false;

    std::vector<short> distx(n), disty(n);
    std::vector<double> gx(n, 0.0), gy(n, 0.0), img(n, 0.0), outside(n, 0.0), inside(n, 0.0);
    unsigned char const* buffer = slot->bitmap.buffer;
    // Rows are width bytes apart, or further when the slot's pitch says so.
    std::size_t const stride = std::abs(slot->bitmap.pitch) > cols ? std::abs(slot->bitmap.pitch) : cols;
    if (rows != 0 && cols != 0 && buffer != nullptr)
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                img[static_cast<std::size_t>(y + DistanceMapSpread) * W + (x + DistanceMapSpread)] =
                    buffer[static_cast<std::size_t>(y) * stride + x] / 255.0;
    std::free(slot->bitmap.buffer);
    slot->bitmap.buffer = nullptr;

    computegradient(img.data(), W, H, gx.data(), gy.data());
    edtaa3(img.data(), gx.data(), gy.data(), W, H, distx.data(), disty.data(), outside.data());
    for (double& d : outside)
        if (d < 0.0)
            d = 0.0;
    for (double& v : img)
        v = 1.0 - v;
    computegradient(img.data(), W, H, gx.data(), gy.data());
    edtaa3(img.data(), gx.data(), gy.data(), W, H, distx.data(), disty.data(), inside.data());
    for (double& d : inside)
        if (d < 0.0)
            d = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double v = 128.0 - 16.0 * (outside[i] - inside[i]);
        if (v < 0.0)
            v = 0.0;
        if (v > 255.0)
            v = 255.0;
        field[i] = static_cast<unsigned char>(v);
    }
    slot->bitmap.width = static_cast<unsigned>(W);
    slot->bitmap.rows = static_cast<unsigned>(H);
    slot->bitmap.pitch = W;
    slot->bitmap.buffer = field;
    return true;
}
