// primitives_tour: samples display primitives the way the scene layer does.
//
// For a line segment, a polyline, a circle, open, pie and chord circular arcs,
// an ellipse, Bezier, B-spline, rational B-spline and NURBS curves and a cubic
// spline through points it asks the primitive for its sampling count under a
// primitive context (level of detail 15, the geometry offset installed by the
// caller), lets it sample itself into a vertex builder and an index builder,
// and draws the samples as a polyline together with the primitive's bounding
// box; every 2D arrowhead type is drawn from the buffers it hands out. The result is an SVG file, primitives_tour.svg, or the path given as
// the first argument (scripts/run writes it to build/dev/examples-out).

#include <cstdio>
#include <string>
#include <vector>

#include "vrx/objects/ObjModel.h"
#include "vrx/objects/primitives/ArrowHead2D.h"
#include "vrx/objects/primitives/BezierCurve.h"
#include "vrx/objects/primitives/CircleArc.h"
#include "vrx/objects/primitives/EllipseArc.h"
#include "vrx/objects/primitives/LineSegment.h"
#include "vrx/objects/primitives/NurbsCurve.h"
#include "vrx/objects/primitives/Polyline.h"
#include "vrx/objects/primitives/RationalBSplineCurve.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

using namespace VRX::Objects;
using VRX::vec3;

// The surface primitives, written as an OBJ file (surfaces.cpp).
int WriteSurfacesTour(const std::string& objPath);

namespace {

struct Drawn {
    std::string label;
    std::vector<vec3<double>> points;
    SBox3 box;
    int topology = 0;
};

// One sampling pass: counts for the context, then the samples, which are
// relative to the context's offset (here the origin, so absolute).
Drawn Sample(const char* label, Curve<double>* curve, APrimitiveContext* context) {
    Drawn d;
    d.label = label;
    ListOfInts counts;
    curve->ActiveSamplingCount(counts, context);
    ListOfPoints3D<double> points;
    PositionBufferBuilder<double> vertices(points);
    SimpleIndexBufferBuilder indices(16);
    curve->SamplePoints(&vertices, &indices, counts, context);
    const vec3<double> offset = curve->ActiveGeometryOffset(context);
    for (int i = 0; i < points.Count(); ++i)
        d.points.push_back({points[i].x + offset.x, points[i].y + offset.y, points[i].z + offset.z});
    d.box = curve->BoundingBox();
    d.topology = curve->PrimitiveType(context);
    return d;
}

// An arrowhead's buffers, one after the other, as one drawn polyline.
Drawn SampleArrow(const char* label, ArrowHead2D<double>* arrow) {
    Drawn d;
    d.label = label;
    const int n = arrow->BufferCount();
    std::vector<ListOfPoints3D<double>> points(n);
    std::vector<PositionBufferBuilder<double>*> vertices;
    std::vector<SimpleIndexBufferBuilder*> indices;
    _ArrayList<IVertexBufferBuilder*> vbs;
    _ArrayList<IIndexBufferBuilder*> ibs;
    for (int i = 0; i < n; ++i) {
        vertices.push_back(new PositionBufferBuilder<double>(points[i]));
        indices.push_back(new SimpleIndexBufferBuilder(16));
        vbs.Append(vertices.back());
        ibs.Append(indices.back());
    }
    arrow->Acquire(vbs, ibs);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < points[i].Count(); ++k) d.points.push_back(points[i][k]);
        d.topology = indices[i]->PrimitiveType();
        delete vertices[i];
        delete indices[i];
    }
    d.box = arrow->BoundingBox();
    return d;
}

bool WriteSvg(const char* path, const std::vector<Drawn>& drawn) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return false;
    const double scale = 40, cell = 6;
    const int columns = 4;
    const int rows = int(drawn.size() + columns - 1) / columns;
    std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\">\n",
                 columns * cell * scale, rows * cell * scale);
    std::fprintf(f, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        // Each primitive sits about (0, 0) of its own cell, y pointing up.
        const double ox = (double(i % columns) + 0.5) * cell * scale;
        const double oy = (double(i / columns) + 0.5) * cell * scale;
        auto X = [&](double x) { return ox + x * scale; };
        auto Y = [&](double y) { return oy - y * scale; };
        if (!d.box.IsEmpty())
            std::fprintf(f,
                         "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" "
                         "stroke=\"#c33\" stroke-dasharray=\"4 3\"/>\n",
                         X(d.box.mMin.x), Y(d.box.mMax.y), (d.box.mMax.x - d.box.mMin.x) * scale,
                         (d.box.mMax.y - d.box.mMin.y) * scale);
        std::fprintf(f, "<polyline fill=\"none\" stroke=\"#235\" stroke-width=\"1.5\" points=\"");
        for (const auto& p : d.points) std::fprintf(f, "%.2f,%.2f ", X(p.x), Y(p.y));
        std::fprintf(f, "\"/>\n");
        std::fprintf(f, "<text x=\"%.2f\" y=\"%.2f\" font-family=\"sans-serif\" font-size=\"13\">%s (%zu samples)</text>\n",
                     ox - cell * scale * 0.45, oy + cell * scale * 0.45, d.label.c_str(), d.points.size());
    }
    std::fprintf(f, "</svg>\n");
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "primitives_tour.svg";
    ObjModel::Initialize();
    {
        AutoPtr<APrimitiveContext> context(new APrimitiveContext());
        context->Offset(vec3<double>{0, 0, 0});
        context->mOffsetActive = true;

        const vec3<double> z{0, 0, 1};
        AutoPtr<LineSegment<double>> line(new LineSegment<double>({-2, -1.5, 0}, {2, 1.5, 0}));
        ListOfPoints3D<double> chain;
        for (auto p : {vec3<double>{-2, -2, 0}, {-1, 1, 0}, {0, -1, 0}, {1, 2, 0}, {2, 0, 0}}) chain.Append(p);
        AutoPtr<Polyline<double>> polyline(new Polyline<double>(chain, false));
        AutoPtr<Circle<double>> circle(new Circle<double>({0, 0, 0}, 2.0, z));
        circle->SamplingCount(24);
        AutoPtr<CircleArc<double>> open(new CircleArc<double>({0, 0, 0}, {2, 0, 0}, z, 2.0, 0.3, 2.2));
        AutoPtr<CircleArc<double>> pie(new CircleArc<double>({0, 0, 0}, {2, 0, 0}, z, 2.0, 0.3, 2.2));
        pie->ArcType(kArcPie);
        AutoPtr<CircleArc<double>> chord(new CircleArc<double>({0, 0, 0}, {2, 0, 0}, z, 2.0, 0.3, 2.2));
        chord->ArcType(kArcChord);
        AutoPtr<Ellipse<double>> ellipse(new Ellipse<double>({0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, 2.5, 1.2));
        AutoPtr<EllipseArc<double>> ellipseArc(
            new EllipseArc<double>({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.5, 1.5, -0.5, 3.5, kArcChord));

        std::vector<Drawn> drawn;
        drawn.push_back(Sample("line segment", line.Get(), context.Get()));
        drawn.push_back(Sample("polyline", polyline.Get(), context.Get()));
        drawn.push_back(Sample("circle", circle.Get(), context.Get()));
        drawn.push_back(Sample("open arc", open.Get(), context.Get()));
        drawn.push_back(Sample("pie arc", pie.Get(), context.Get()));
        drawn.push_back(Sample("chord arc", chord.Get(), context.Get()));
        drawn.push_back(Sample("ellipse", ellipse.Get(), context.Get()));
        drawn.push_back(Sample("chord of an ellipse", ellipseArc.Get(), context.Get()));

        const vec3<double> ctrl[6] = {{-2, -1.5, 0}, {-1.5, 2, 0}, {-0.5, -2, 0}, {0.5, 2, 0}, {1.5, -2, 0}, {2, 1.5, 0}};
        AutoPtr<BezierCurve<double>> bezier(new BezierCurve<double>(3, ctrl));
        AutoPtr<BSplineCurve<double>> bspline(
            new BSplineCurve<double>(3, ctrl, 6, BSplineCurve<double>::EBSplineType(0)));
        const double weights[6] = {1, 3, 0.5, 3, 0.5, 1};
        AutoPtr<RationalBSplineCurve<double>> rational(
            new RationalBSplineCurve<double>(3, ctrl, weights, 6, BSplineCurve<double>::EBSplineType(0)));
        // A full circle of radius 2 as a rational quadratic NURBS curve.
        const double h = 0.7071067811865476;
        const vec3<double> ring[9] = {{2, 0, 0},  {2, 2, 0},   {0, 2, 0},  {-2, 2, 0}, {-2, 0, 0},
                                      {-2, -2, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}};
        const double ringWeights[9] = {1, h, 1, h, 1, h, 1, h, 1};
        const double ringKnots[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
        AutoPtr<NurbsCurve<double>> nurbs(
            new NurbsCurve<double>(2, 9, ring, 12, ringKnots, true, ringWeights, 1e-9));
        const vec3<double> through[5] = {{-2, 0, 0}, {-1, 1.5, 0}, {0, -1, 0}, {1, 1.5, 0}, {2, 0, 0}};
        AutoPtr<NurbsCurve<double>> spline(new NurbsCurve<double>(5, through, kChordLength, nullptr, nullptr, 1e-9));
        drawn.push_back(Sample("Bezier curve", bezier.Get(), context.Get()));
        drawn.push_back(Sample("B-spline curve", bspline.Get(), context.Get()));
        drawn.push_back(Sample("rational B-spline", rational.Get(), context.Get()));
        drawn.push_back(Sample("NURBS circle", nurbs.Get(), context.Get()));
        drawn.push_back(Sample("cubic spline", spline.Get(), context.Get()));

        const char* arrowNames[] = {"arrow none",     "closed filled", "closed blank",    "dot",
                                    "dot blank",      "open",          "open 90",         "open 30",
                                    "oblique",        "diamond filled", "diamond blank",  "box filled",
                                    "box blank"};
        for (int type = kArrowNone; type <= kArrowBoxBlank; ++type) {
            AutoPtr<ArrowHead2D<double>> arrow(
                new ArrowHead2D<double>({-1.5, 0, 0}, {1.5, 0, 0}, {0, 0, 1}, static_cast<EArrowType>(type)));
            drawn.push_back(SampleArrow(arrowNames[type], arrow.Get()));
        }
        for (const auto& d : drawn)
            std::printf("%-20s %3zu samples, topology %d, box (%.3f, %.3f)-(%.3f, %.3f)\n", d.label.c_str(),
                        d.points.size(), d.topology, d.box.mMin.x, d.box.mMin.y, d.box.mMax.x, d.box.mMax.y);
        if (!WriteSvg(path, drawn)) {
            std::fprintf(stderr, "cannot write %s\n", path);
            ObjModel::Release();
            return 1;
        }
        std::printf("wrote %s\n", path);
        std::string obj = path;
        if (obj.size() > 4 && obj.compare(obj.size() - 4, 4, ".svg") == 0) obj.resize(obj.size() - 4);
        if (WriteSurfacesTour(obj + ".obj") != 0) {
            ObjModel::Release();
            return 1;
        }
    }
    ObjModel::Release();
    return 0;
}
