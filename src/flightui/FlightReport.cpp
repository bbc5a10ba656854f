/*
 * Turns the recorded telemetry rows of the latest flight into a window with three plots and a line
 * of totals. Open() builds the canvas, has Plot() draw a column at a time into a texture, and
 * passes the result of Summarise() through SummaryLines() for the text. Pictures and texts are
 * made once at opening and don't follow later rows. Close() removes the whole window.
 */
#include "flightui/FlightReport.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/FloatText.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/TranslationManager.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

using zelvar::Image;
using zelvar::Rgba;
using zelvar::SceneObject;
using zelvar::Vec2;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

// Rounds to tenths before formatting: 12.34 becomes 123.4, then 123, then 12.3.
std::string oneDecimal(float v) { return zelvar::FloatText::format(std::nearbyint(v * 10.0f) / 10.0f); }

void line(Image& img, float x0, float y0, float x1, float y1, Rgba c) {
    // The longer side sets the count, so the stroke has no gaps; the added 1 keeps steps above
    // zero when both ends coincide, which would otherwise divide by zero below.
    const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        const int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
        img.setPixel(x, y, c);
        img.setPixel(x, y + 1, c); // two pixels thick, readable when scaled down
    }
}

} // namespace

// Takes one pass over the rows and skips values that aren't finite, so they can't spoil a maximum.
// The maxima start at 0, which is also the result without rows.
FlightReport::Summary FlightReport::Summarise(const std::vector<TelemetryRecorder::Row>& rows) {
    Summary s;
    for (const auto& r : rows) {
        if (std::isfinite(r.altitude)) s.maxAltitude = std::max(s.maxAltitude, r.altitude);
        if (std::isfinite(r.speed)) s.maxSpeed = std::max(s.maxSpeed, r.speed);
        // Apsides are altitudes here, so a periapsis above 0 means the path clears the surface; a
        // NaN eccentricity fails the comparison and counts as not closed.
        const bool closed = r.eccentricity < 1.0f && std::isfinite(r.apoapsis) && std::isfinite(r.periapsis) && r.periapsis > 0.0f;
        // The first closed orbit is taken whatever its height, later ones when their periapsis is
        // higher. The apoapsis comes from the same row, so the pair describes one orbit.
        if (closed && (!s.orbitReached || r.periapsis > s.bestPeriapsis)) {
            s.orbitReached = true;
            s.bestPeriapsis = r.periapsis;
            s.bestApoapsis = r.apoapsis;
        }
        // Ends as the time of the last row, so the rows must be in time order.
        s.duration = r.time;
    }
    return s;
}

Image FlightReport::Plot(const std::vector<TelemetryRecorder::Row>& rows, float TelemetryRecorder::Row::*column, int w, int h,
                         Rgba color) {
    Image img(w, h, Rgba(0.05f, 0.07f, 0.11f, 1));
    const Rgba grid(0.2f, 0.24f, 0.32f, 1);
    for (int i = 1; i < 4; ++i) {
        const float y = float(h - 1) * float(i) / 4.0f;
        line(img, 0, y, float(w - 1), y, grid);
    }
    if (rows.empty()) return img;
    // Starting both bounds at 0 keeps zero on the scale: speeds from 200 to 1000 are drawn against
    // 0 to 1000.
    float lo = 0.0f, hi = 0.0f;
    for (const auto& r : rows)
        if (std::isfinite(r.*column)) {
            lo = std::min(lo, r.*column);
            hi = std::max(hi, r.*column);
        }
    // A column that is zero throughout, or has no finite value, would otherwise give a range of
    // zero to divide by.
    if (hi <= lo) hi = lo + 1.0f;
    const double t0 = rows.front().time, t1 = std::max(rows.back().time, t0 + 1e-6);
    // Maps time to 0..w-1 and the value to 1..h-2. For h = 110 that is rows 1 to 108, so the
    // second pixel drawn by line() still falls inside the image, on row 109 at most.
    auto px = [&](const TelemetryRecorder::Row& r) {
        return Vec2(float((r.time - t0) / (t1 - t0)) * float(w - 1), (r.*column - lo) / (hi - lo) * float(h - 3) + 1.0f);
    };
    // At most one segment per pixel column: long flights stay cheap to draw.
    const size_t stride = std::max<size_t>(1, rows.size() / size_t(std::max(1, w)));
    bool have = false;
    Vec2 last;
    for (size_t i = 0; i < rows.size(); i += stride) {
        // A value that isn't finite breaks the curve: the next good point starts a new stroke
        // instead of being joined across the gap.
        if (!std::isfinite(rows[i].*column)) {
            have = false;
            continue;
        }
        const Vec2 p = px(rows[i]);
        if (have) line(img, last.x, last.y, p.x, p.y, color);
        last = p;
        have = true;
    }
    return img;
}

std::vector<std::string> FlightReport::SummaryLines(const Summary& s) {
    using TM = TranslationManager;
    std::vector<std::string> out;
    out.push_back(TM::Translate("Highest altitude") + ": " + oneDecimal(s.maxAltitude / 1000.0f) + " km");
    out.push_back(TM::Translate("Top speed") + ": " + oneDecimal(s.maxSpeed) + " m/s");
    if (s.orbitReached)
        out.push_back(TM::Translate("Best orbit") + ": " + oneDecimal(s.bestApoapsis / 1000.0f) + " km x " +
                      oneDecimal(s.bestPeriapsis / 1000.0f) + " km");
    else
        out.push_back(TM::Translate("No orbit reached"));
    out.push_back(TM::Translate("Flight time") + ": " + std::to_string(int(s.duration)) + " s");
    return out;
}

// The component sits on the window panel, so the root is destroyed to take the shade and the
// canvas along with it.
void FlightReport::Close() { scene()->destroy(object()->root()); }

SceneObject* FlightReport::Open(zelvar::Scene& scene) {
    // A second call while the report is up returns the existing canvas unchanged, so windows don't
    // stack.
    if (SceneObject* open = scene.find("FlightReportCanvas")) return open;
    SceneObject* canvas = DefaultControls::canvas(scene, "FlightReportCanvas");
    // In front of the scene's canvases and the shell's windows.
    canvas->getComponent<ui::Canvas>()->sortingOrder = 300;
    ui::Image* dim = DefaultControls::image(canvas, "Shade", Rgba(0, 0, 0, 0.6f));
    dim->object()->getComponent<ui::RectTransform>()->stretch();
    ui::Image* panel = DefaultControls::panel(dim->object(), "Window", Rgba(0.09f, 0.11f, 0.17f, 0.97f));
    panel->object()->getComponent<ui::RectTransform>()->sizeDelta = {1000, 620};
    auto* report = panel->object()->addComponent<FlightReport>();

    auto place = [](ui::RectTransform* r, Vec2 anchor, Vec2 pos, Vec2 size) { r->place(anchor, pos, size); };
    ui::Text* title = DefaultControls::text(panel->object(), "Title", "Flight report", 32, Rgba::white(), zelvar::TextAnchor::MiddleCenter);
    title->object()->tag = TranslationManager::kTranslatableTag;
    title->text = TranslationManager::Translate("Flight report");
    place(title->object()->getComponent<ui::RectTransform>(), {0.5f, 1}, {0, -16}, {600, 48});

    const auto& rows = TelemetryRecorder::lastFlight;
    const struct {
        const char* label;
        float TelemetryRecorder::Row::*column;
        Rgba color;
    } plots[] = {{"Altitude", &TelemetryRecorder::Row::altitude, Rgba(0.35f, 0.8f, 1.0f, 1)},
                 {"Speed", &TelemetryRecorder::Row::speed, Rgba(1.0f, 0.75f, 0.3f, 1)},
                 {"Throttle", &TelemetryRecorder::Row::throttle, Rgba(0.5f, 1.0f, 0.5f, 1)}};
    float y = -80.0f;
    for (const auto& p : plots) {
        ui::Text* label = DefaultControls::text(panel->object(), std::string(p.label) + "Label", TranslationManager::Translate(p.label), 22);
        place(label->object()->getComponent<ui::RectTransform>(), {0, 1}, {30, y}, {160, 120});
        auto tex = std::make_shared<zelvar::Texture>(Plot(rows, p.column, 720, 110, p.color));
        ui::Image* img = DefaultControls::image(panel->object(), std::string(p.label) + "Plot", Rgba::white());
        img->texture = tex;
        place(img->object()->getComponent<ui::RectTransform>(), {0, 1}, {200, y}, {760, 116});
        y -= 130.0f;
    }
    const auto lines = SummaryLines(Summarise(rows));
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : "   ") + l;
    ui::Text* sum = DefaultControls::text(panel->object(), "Summary", text, 21, Rgba(0.85f, 0.88f, 0.95f, 1), zelvar::TextAnchor::MiddleCenter);
    place(sum->object()->getComponent<ui::RectTransform>(), {0.5f, 0}, {0, 76}, {940, 56});

    ui::Button* close = DefaultControls::button(panel->object(), "CloseReport", TranslationManager::Translate("Close"));
    place(close->object()->getComponent<ui::RectTransform>(), {0.5f, 0}, {0, 14}, {220, 54});
    // The Ref is tested at the click, so the listener doesn't depend on the raw report pointer
    // staying valid.
    close->onClick.addListener([r = zelvar::Ref<FlightReport>(report)] {
        if (r) r->Close();
    });
    return canvas;
}

} // namespace ZelvarG
