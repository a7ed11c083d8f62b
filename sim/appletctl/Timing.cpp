/*
 * Turns a deliverable's trigger settings, read through a DesignReader, into a Picture of facts,
 * rows and notes, then renders that Picture as SVG or as plain text. pictureOf chooses areaPicture
 * or linePicture by scan kind. Both read every value first through Reader, which records only the
 * first value it cannot read, and both return an empty Picture if any read failed. All times are
 * nanoseconds; the area trigger counts 8 ns ticks, and svgOf maps times onto a fixed plot width
 * through Svg::x.
 */
#include "Timing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "areatrigger/TriggerTiming.h"

namespace appletctl::timing {
namespace {

using kelo::applet::DeliverableProfile;
using kelo::applet::ScanKind;
using kelo::applet::catalogue::Qor;
namespace trigger = kelo::applet::timing::trigger;

constexpr int64_t kTickNs = 8;  // the area trigger's clock period
constexpr int kForms = 4;       // pulse form generators per camera
// linePicture also draws exactly this many periods.
constexpr int kMinPeriods = 4;  // periods drawn at least
// The upper bound that areaPicture's period count is clamped to.
constexpr int kMaxPeriods = 14;

// ---------------------------------------------------------------- numbers

std::string decimal(int64_t value) { return std::to_string(value); }

// A double with `digits` significant digits, trailing zeros dropped.
std::string significant(double value, int digits) {
    char text[40];
    // General format with a digit limit drops trailing zeros, as %g does: 125000.0 with 10 digits
    // gives "125000", and 1/3 gives "0.3333333333".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, result.ptr);
}

std::string ordinal(uint64_t n) {
    // 11, 12 and 13 take "th" whatever their last digit: 112 gives "112th", 21 gives "21st", 3
    // gives "3rd".
    const uint64_t lastTwo = n % 100;
    const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th"
                         : n % 10 == 1                  ? "st"
                         : n % 10 == 2                  ? "nd"
                         : n % 10 == 3                  ? "rd"
                                                        : "th";
    return std::to_string(n) + suffix;
}

// us(1500) gives "1.5 µs".
std::string us(int64_t ns) { return microseconds(ns) + " µs"; }

// ---------------------------------------------------------------- reading

class Reader {
public:
    Reader(const DeliverableProfile& deliverable, const DesignReader& read, std::string& missing)
        : deliverable(deliverable), read(read), missing(missing) {}

    // A failed read yields 0 so the caller's arithmetic can go on; the picture is then thrown away
    // through ok().
    uint64_t number(Qor q, int port) {
        if (auto value = read.unsignedValue(q, port)) return *value;
        fail(q, port);
        return 0;
    }
    // Same as number, for values the design holds as doubles.
    double real(Qor q, int port) {
        if (auto value = read.doubleValue(q, port)) return *value;
        fail(q, port);
        return 0;
    }
    bool ok() const { return missing.empty(); }

private:
    void fail(Qor q, int port) {
        // Only the first failure is kept; later ones never overwrite it.
        if (!missing.empty()) return;
        missing = std::string(kelo::applet::catalogue::qorName(deliverable.deliverable, q, port));
        // Used when the catalogue has no name for this value in this deliverable.
        if (missing.empty()) missing = "a design parameter this deliverable lacks";
    }

    const DeliverableProfile& deliverable;
    const DesignReader& read;
    std::string& missing;
};

// ---------------------------------------------------------------- area trigger

// The four design parameters of pulse form generator k follow one another,
// generator after generator, from generator 0's downscale.
constexpr Qor kFirstFormParam = Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator0_Downscale_Downscale;
// The check places generator 3's width exactly 15 ids after generator 0's downscale, so the 16 ids
// formParam can produce are the consecutive run it assumes.
static_assert(int(Qor::Trigger_TriggerCam0_PulseFormGenerators_PulseFormGenerator3_Width_Width) ==
              int(kFirstFormParam) + 4 * kForms - 1);
// `which` follows Form's field order (0 downscale, 1 selected pulse, 2 delay, 3 width):
// formParam(2, 3) is the first id plus 11.
constexpr Qor formParam(int k, int which) { return Qor(int(kFirstFormParam) + 4 * k + which); }

struct Form {
    uint64_t downscale, selectedPulse, delayTicks, widthTicks;
};

struct Camera {
    uint64_t minimumPeriod, clearQueue, enableQueue, queueEnabled, selectExternal;
    uint64_t formsClear, formsEnable, sequenceDownscale, sequenceSelected, cameraSelect, cameraInvert;
    Form forms[kForms];
};

// Every value is read even after a failure; Reader keeps only the first missing name.
Camera readCamera(Reader& r, int port) {
    Camera c{};
    c.minimumPeriod = r.number(Qor::Trigger_TriggerCam0_Generators_Generator_MinimumPeriod_Number, port);
    c.clearQueue = r.number(Qor::Trigger_TriggerCam0_Generators_ClearQueuePulse_Mode, port);
    c.enableQueue = r.number(Qor::Trigger_TriggerCam0_Generators_EnableQueue_Select, port);
    c.queueEnabled = r.number(Qor::Trigger_TriggerCam0_Generators_Queue_QueueEnabled_Select, port);
    c.selectExternal = r.number(Qor::Trigger_TriggerCam0_TriggerMode_SelectExternal_Select, port);
    c.formsClear = r.number(Qor::Trigger_TriggerCam0_PulseFormGenerators_Clear_Mode, port);
    c.formsEnable = r.number(Qor::Trigger_TriggerCam0_PulseFormGenerators_Enable_Select, port);
    c.sequenceDownscale = r.number(Qor::Trigger_TriggerCam0_Generators_Sequence_Downscale, port);
    c.sequenceSelected = r.number(Qor::Trigger_TriggerCam0_Generators_Sequence_SelectedPulse, port);
    c.cameraSelect = r.number(Qor::Trigger_TriggerOutput_CameraControl0_SelectTrigger_Select_Select_Value, port);
    c.cameraInvert = r.number(Qor::Trigger_TriggerOutput_CameraControl0_SelectTrigger_Polarity_Invert, port);
    // The brace order must match Form's fields, because formParam's `which` follows that same
    // order.
    for (int k = 0; k < kForms; ++k)
        c.forms[k] = {r.number(formParam(k, 0), port), r.number(formParam(k, 1), port), r.number(formParam(k, 2), port),
                      r.number(formParam(k, 3), port)};
    return c;
}

// A pulse form generator passes one trigger of every `downscale`, the one
// its selected pulse names (1: the first).
bool selects(const Form& f) { return f.downscale >= 1 && f.selectedPulse >= 1 && f.selectedPulse <= f.downscale; }

std::string formDetail(const Form& f) {
    // Downscale 3 with selected pulse 2 gives "the 2nd trigger of every 3"; a delay of 125 ticks
    // shows as "1 µs".
    std::string text = f.downscale == 1 && f.selectedPulse == 1
                           ? "every trigger"
                           : "the " + ordinal(f.selectedPulse) + " trigger of every " + decimal(int64_t(f.downscale));
    return text + "; delay " + us(int64_t(f.delayTicks) * kTickNs) + ", width " + us(int64_t(f.widthTicks) * kTickNs);
}

// The spans a pulse form generator is high in, for triggers at `triggers`.
std::vector<Span> formSpans(const Form& f, const std::vector<int64_t>& triggers) {
    std::vector<Span> spans;
    // Returning early keeps the modulo below from dividing by zero and keeps selectedPulse - 1
    // from wrapping around.
    if (!selects(f)) return spans;
    for (size_t i = 0; i < triggers.size(); ++i) {
        // Trigger i passes when i mod downscale equals selected - 1: downscale 3 with selected 2
        // passes triggers 1, 4, 7 and so on.
        if (i % f.downscale != f.selectedPulse - 1) continue;
        // A trigger at 0 with delay 10 and width 5 ticks is high from 80 to 120 ns.
        const int64_t start = triggers[i] + int64_t(f.delayTicks) * kTickNs;
        spans.push_back({start, start + int64_t(f.widthTicks) * kTickNs});
    }
    return spans;
}

Picture areaPicture(const DeliverableProfile& deliverable, int port, Reader& r) {
    const Camera own = readCamera(r, port);
    // Only port 1 can follow. It then takes camera 0's generator, queue and period, but keeps its
    // own pulse forms and camera output.
    const bool follows = port == 1 && r.number(Qor::Trigger_TriggerCam1_Synchronize_SlaveMode_Select, port) == 1;
    const Camera source = follows ? readCamera(r, 0) : own;
    Picture p;
    // Any failed read above gives an empty picture, which pictureOf turns into nullopt.
    if (!r.ok()) return p;

    p.title = std::string(deliverable.name) + ", port " + decimal(port) + ": area trigger outputs";
    // The tick count the frequency is computed from is the design's minimum period plus the
    // trigger library's fixed offset.
    const int64_t periodTicks = int64_t(source.minimumPeriod + trigger::kPeriodOffset);
    const int64_t periodNs = periodTicks * kTickNs;
    const std::string period = us(periodNs) + " (" + decimal(periodTicks) + " ticks of 8 ns, " +
                               significant(trigger::frequencyOfPeriod(uint64_t(periodTicks)), 10) + " Hz)";
    const std::string from = follows ? "camera 0's " : "the ";
    const std::string origin = source.selectExternal == 1 ? "the external trigger input" : "software";

    // Where the triggers come from, and how many of them are drawn.
    bool periodic = true;
    std::string triggerDetail;
    // With the queue disabled the generator runs freely; with it enabled and the queue on,
    // triggers are limited to one per period; otherwise a single trigger is drawn and nothing
    // repeats.
    if (source.enableQueue == 0) {
        p.facts.push_back("source: " + from + "frame-rate generator, one trigger every " + period);
        triggerDetail = "one every " + us(periodNs);
    } else if (source.queueEnabled == 1) {
        p.facts.push_back("source: triggers from " + origin + " through " + from + "queue, at most one every " +
                          period + "; drawn at that pace");
        triggerDetail = "at most one every " + us(periodNs);
    } else {
        periodic = false;
        p.facts.push_back("source: triggers from " + origin + " through " + from +
                          "generator, one at a time without a rate limit; the first is drawn");
        triggerDetail = "one, at 0";
    }
    if (follows) p.facts.push_back("port 1 follows the trigger of camera 0 (synchronised)");

    std::vector<std::string> held;
    // The held states change only the facts and add a note; the waveforms still show the
    // programmed timing.
    if (source.clearQueue == 1) held.push_back("the generator and its queue are held cleared: no trigger comes");
    if (own.formsEnable == 0) held.push_back("trigger pulses are blocked before the pulse form generators");
    if (own.formsClear == 1) held.push_back("the pulse form generators are held cleared: no output pulse comes");
    if (held.empty()) {
        p.facts.push_back("state: running");
    } else {
        for (const std::string& h : held)
            p.facts.push_back("state: " + h);
        p.facts.push_back("the picture shows the programmed timing, as it runs once the trigger is started");
    }

    // The span: enough periods for the largest downscale to come round twice.
    uint64_t largestDownscale = 1;
    // Every form counts toward the longest delay plus width, but only forms that select anything
    // count toward the largest downscale.
    int64_t longestForm = 0;
    for (const Form& f : own.forms) {
        if (selects(f)) largestDownscale = std::max(largestDownscale, f.downscale);
        longestForm = std::max(longestForm, int64_t(f.delayTicks + f.widthTicks) * kTickNs);
    }
    std::vector<int64_t> triggers;
    if (periodic) {
        // Two rounds of the largest downscale, between 4 and 14 periods: downscale 1 gives 4, 3
        // gives 6, and 10 gives 14.
        const int periods = int(std::clamp<uint64_t>(2 * largestDownscale, kMinPeriods, kMaxPeriods));
        for (int i = 0; i < periods; ++i)
            triggers.push_back(i * periodNs);
        p.spanNs = periods * periodNs;
    } else {
        triggers.push_back(0);
        // A single trigger gets a span of its longest form plus a quarter, at least 1000 ns: 4000
        // ns gives 5000.
        p.spanNs = std::max<int64_t>(longestForm + longestForm / 4, 1000);
    }
    // Each trigger also gets a dashed vertical grid line in the SVG.
    p.grid = triggers;

    Row triggerRow{"trigger", triggerDetail, Row::Kind::marks};
    // Triggers are zero-length spans, which the marks row draws as ticks.
    for (int64_t t : triggers)
        triggerRow.high.push_back({t, t});
    p.rows.push_back(triggerRow);

    const std::string pulses = decimal(int64_t(own.sequenceDownscale));
    Row multiplier{"multiplier",
                   "sequencer downscale " + pulses + ", selected pulse " + decimal(int64_t(own.sequenceSelected)),
                   Row::Kind::text};
    // Only downscale 1 with selected pulse 1 is the single pulse per trigger that the drawing
    // assumes.
    if (own.sequenceDownscale == 1 && own.sequenceSelected == 1) {
        multiplier.words = "one pulse per trigger, as drawn";
    } else {
        multiplier.words = pulses + " pulses per trigger: their times are not stated, so they are not drawn";
        p.notes.push_back(
            "not stated: when the multiplied pulses of one trigger come, and how the pulse form "
            "generators count them; each form is drawn from the triggers");
    }
    p.rows.push_back(multiplier);

    std::vector<Row> forms;
    for (int k = 0; k < kForms; ++k) {
        const Form& f = own.forms[k];
        Row row{"pulse form " + decimal(k), formDetail(f), Row::Kind::pulses};
        if (!selects(f)) {
            row.kind = Row::Kind::text;
            row.words = "selected pulse beyond the downscale: what the generator passes is not stated";
        } else {
            row.high = formSpans(f, triggers);
            // The note fires once delay or width reaches the gap to the next selected trigger:
            // with 100-tick periods and downscale 2, that is 200 ticks.
            if (periodic && int64_t(std::max(f.delayTicks, f.widthTicks)) >= int64_t(f.downscale) * periodTicks)
                p.notes.push_back("not stated: what pulse form " + decimal(k) +
                                  " does when its delay or width reaches its next selected trigger");
        }
        forms.push_back(row);
    }
    p.rows.insert(p.rows.end(), forms.begin(), forms.end());

    // The camera trigger: select values 0 to 3 are camera 0's pulse forms, 4
    // to 7 camera 1's, 8 to 15 the GPIs, 16 to 19 the front GPIs, 20 a level.
    const uint64_t select = own.cameraSelect;
    const bool inverted = own.cameraInvert == 1;
    Row camera{"camera trigger", "", Row::Kind::text};
    const std::string negation = inverted ? "not " : "";
    // Select / 4 is the camera number, so on port 0 selects 0 to 3 copy that port's own form row;
    // on port 1, 4 to 7 do (select 6 copies form 2).
    if (select < 8 && int(select / kForms) == port) {
        // The forms vector holds the rows in generator order, so select % 4 indexes it directly.
        const Row& form = forms[select % kForms];
        camera.detail = negation + form.label;
        camera.kind = form.kind;
        camera.high = form.high;
        camera.words = form.words;
        camera.inverted = inverted;
    } else if (select < 8) {
        camera.detail = negation + "camera " + decimal(int64_t(select / kForms)) + "'s pulse form " +
                        decimal(int64_t(select % kForms));
        camera.words = "another camera's pulse form: its timing against this trigger is not stated";
    } else if (select < 16) {
        camera.detail = negation + "GPI " + decimal(int64_t(select - 8)) + ", passed through";
        camera.words = "follows the input, which is not drawn";
    } else if (select < 20) {
        camera.detail = negation + "front GPI " + decimal(int64_t(select - 16)) + ", passed through";
        camera.words = "follows the input, which is not drawn";
    } else if (select == 20) {
        camera.kind = Row::Kind::level;
        // Not inverted draws the low Gnd level; inverted draws the high Vcc level.
        camera.levelHigh = inverted;
        camera.detail = inverted ? "Vcc, a constant high level" : "Gnd, a constant low level";
    } else {
        // Values above 20 fall here.
        camera.detail = "select value " + decimal(int64_t(select));
        camera.words = "no signal is stated for this select value";
    }
    // The raw select and invert values are appended in every case, so the text can be checked
    // against the design.
    camera.detail += " (select " + decimal(int64_t(select)) + ", invert " + decimal(int64_t(own.cameraInvert)) + ")";
    p.rows.push_back(camera);

    p.notes.push_back("not stated: the width of a trigger pulse itself; triggers are drawn as instants");
    return p;
}

// ---------------------------------------------------------------- line trigger

// Microseconds as whole nanoseconds, for the drawing.
int64_t nanoseconds(double microseconds) {
    // Non-finite input gives 0; 1.5 µs gives 1500 ns, rounded to the nearest whole nanosecond.
    return std::isfinite(microseconds) ? int64_t(std::llround(microseconds * 1000)) : 0;
}

Picture linePicture(const DeliverableProfile& deliverable, int port, Reader& r) {
    const uint64_t mode = r.number(Qor::Trigger_Trigger_LineTriggerMode, port);
    const uint64_t enable = r.number(Qor::Trigger_Trigger_ExsyncEnable, port);
    const uint64_t polarity = r.number(Qor::Trigger_Trigger_ExsyncPolarity, port);
    const double period = r.real(Qor::Trigger_Trigger_ExsyncPeriod, port);
    const double exposure = r.real(Qor::Trigger_Trigger_ExsyncExposure, port);
    const double delay = r.real(Qor::Trigger_Trigger_Exsync2Delay, port);
    Picture p;
    if (!r.ok()) return p;

    p.title = std::string(deliverable.name) + ", port " + decimal(port) + ": line trigger and ExSync";
    static const char* const kModes[] = {"grabber controlled", "async external trigger", "gated, grabber controlled",
                                         "gated, external triggered"};
    // Indexes 0 and 2 of kModes are the grabber-controlled modes.
    const bool grabberControlled = mode == 0 || mode == 2;
    // Modes 4 and above print "unknown" instead of indexing past kModes.
    p.facts.push_back(std::string("line trigger mode: ") + (mode < 4 ? kModes[mode] : "unknown") + " (design value " +
                      decimal(int64_t(mode)) + ")");
    // Polarity 1 means low active; any other value reads as high active.
    p.facts.push_back(std::string("ExSync ") + (enable == 1 ? "on" : "off") + ", " + (polarity == 1 ? "low" : "high") +
                      " active (design polarity " + decimal(int64_t(polarity)) + ")");
    if (enable != 1) p.facts.push_back("the picture shows the programmed timing, as it runs once ExSync is on");

    // A period of 0 or NaN becomes 1 ns, so the span and the grid still have length.
    const int64_t periodNs = std::max<int64_t>(nanoseconds(period), 1);
    p.spanNs = kMinPeriods * periodNs;
    for (int i = 0; i < kMinPeriods; ++i)
        p.grid.push_back(i * periodNs);

    // The rate is 1,000,000 divided by the period in µs: a 20 µs period gives 50000 Hz.
    const std::string rate = significant(1000000.0 / period, 10) + " Hz";
    Row lines{"lines", "one every " + shortest(period) + " µs (" + rate + ")", Row::Kind::marks};
    for (int64_t t : p.grid)
        lines.high.push_back({t, t});
    if (!grabberControlled) {
        lines.detail = "from the line trigger input; drawn one every " + shortest(period) + " µs";
        p.notes.push_back(
            "not stated: what the period does in this mode, where lines follow the line trigger "
            "input; lines are drawn at the period");
    }
    if (mode == 2 || mode == 3) p.notes.push_back("the gate of the gated modes follows an input and is not drawn");
    p.rows.push_back(lines);

    // Each span starts at a grid line and lasts `length` µs, converted to nanoseconds.
    const auto spans = [&](double length) {
        std::vector<Span> out;
        for (int64_t t : p.grid)
            out.push_back({t, t + nanoseconds(length)});
        return out;
    };
    Row exposureRow{"exposure", shortest(exposure) + " µs from the start of each line", Row::Kind::pulses,
                    spans(exposure)};
    Row delayRow{"delay", shortest(delay) + " µs from the start of each line (delay to ExSync)", Row::Kind::pulses,
                 spans(delay)};
    // The test follows rounding, so a delay of 0.0004 µs, which rounds to 0 ns, also reads "no
    // delay".
    if (nanoseconds(delay) <= 0) {
        delayRow.kind = Row::Kind::text;
        delayRow.high.clear();
        delayRow.words = "no delay";
    }
    p.rows.push_back(exposureRow);
    p.rows.push_back(delayRow);
    // The comparison uses the unrounded µs values.
    if (exposure > period || delay > period)
        p.notes.push_back("not stated: what ExSync does when the exposure or the delay is longer than the period");
    p.notes.push_back(
        "not stated: which edges of ExSync and ExSync2 the exposure and the delay place, and where the "
        "exposure begins; both are drawn as times from the start of each line");
    return p;
}

// ---------------------------------------------------------------- drawing

constexpr int kWidth = 960;
// Times map onto x from 170 to 940; the label column lies to the left of that.
constexpr int kPlotLeft = 170;
constexpr int kPlotRight = 940;
constexpr int kLineHeight = 16;
constexpr int kRowHeight = 50;  // a waveform and its detail line
constexpr int kWaveHeight = 20;
// Used as the wrap width for facts and notes.
constexpr size_t kTextColumns = 125;  // characters of a line of facts or notes

// Replaces the characters that matter in element text and double-quoted attributes, which are the
// only places this file writes text.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

class Svg {
public:
    // A span of at least 1 keeps x from dividing by zero.
    explicit Svg(int64_t spanNs) : span_(std::max<int64_t>(spanNs, 1)) {}

    int64_t span() const { return span_; }

    // The x of a time, clipped to the plot.
    int x(int64_t ns) const {
        // Clamped, then scaled with integer division: in a 1000 ns span, 500 ns gives 170 + 500 ×
        // 770 / 1000 = 555.
        const int64_t clipped = std::clamp<int64_t>(ns, 0, span_);
        return kPlotLeft + int(clipped * (kPlotRight - kPlotLeft) / span_);
    }

    void text(int x, int y, const std::string& words, const char* cls) {
        out += "<text class=\"" + std::string(cls) + "\" x=\"" + decimal(x) + "\" y=\"" + decimal(y) + "\">" +
               escaped(words) + "</text>\n";
    }
    void path(const std::string& d, const char* cls) {
        out += "<path class=\"" + std::string(cls) + "\" d=\"" + d + "\"/>\n";
    }
    // Collects the drawn elements; svgOf wraps them in the document header and style.
    std::string out;

private:
    int64_t span_;
};

// The outline of a pulse signal: spans merged where they meet once drawn,
// every pulse at least one unit wide; a pulse still on at the end of the
// drawing has no falling edge.
std::string pulsePath(const Svg& svg, const Row& row, int low, int high) {
    struct Drawn {
        int from, to;
        bool open;
    };
    std::vector<Drawn> drawn;
    for (const Span& s : row.high) {
        // Spans wholly before 0 or from the span onward are skipped.
        if (s.end <= 0 || s.start >= svg.span()) continue;
        const int from = svg.x(s.start);
        // Every pulse is at least one unit wide, so a zero-length span still shows, and none goes
        // past the plot's right edge.
        const int to = std::min(std::max(svg.x(s.end), from + 1), kPlotRight);
        // A pulse ending after the span is left without its falling edge.
        const bool open = s.end > svg.span();
        // Merging looks only at the last drawn pulse, so it relies on spans in rising start order,
        // as formSpans and linePicture produce them: 200–210 and 210–220 become 200–220.
        if (!drawn.empty() && from <= drawn.back().to) {
            drawn.back().to = std::max(drawn.back().to, to);
            drawn.back().open = drawn.back().open || open;
        } else {
            drawn.push_back({from, to, open});
        }
    }
    // `high` is the smaller y, since SVG y grows downward; inverting swaps which level is rest and
    // which is active.
    const int rest = row.inverted ? high : low;
    const int active = row.inverted ? low : high;
    std::string d = "M" + decimal(kPlotLeft) + " " + decimal(rest);
    for (const Drawn& pulse : drawn) {
        d += " H" + decimal(pulse.from) + " V" + decimal(active) + " H" + decimal(pulse.to);
        // An open pulse ends the path at the active level.
        if (pulse.open) return d;
        d += " V" + decimal(rest);
    }
    return d + " H" + decimal(kPlotRight);
}

// A text cut into lines of at most `width` characters at its blanks.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        // A missing blank counts as the end of the text. Two blanks in a row give an empty word,
        // which adds a single space.
        const size_t blank = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, blank - at);
        // A word longer than `width` still goes on a line of its own, so such a line can exceed
        // the width.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = blank + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Axis steps of 1, 2 or 5 times a power of ten nanoseconds, ten at most.
int64_t axisStep(int64_t span) {
    // Tries 1, 2, 5, 10, 20, 50 and so on until at most ten steps fit: a 4000 ns span gives 500;
    // any span up to 10 gives 1.
    int64_t step = 1;
    for (;;) {
        for (int64_t factor : {1, 2, 5})
            if (span / (step * factor) <= 10) return step * factor;
        step *= 10;
    }
}

}  // namespace

std::string shortest(double value) {
    char text[32];
    // The shortest form that reads back exactly: 20.0 gives "20", 0.1 gives "0.1".
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string microseconds(int64_t ns) {
    std::string text = ns < 0 ? "-" : "";
    // Negating ns + 1 before adding 1 avoids overflow on the most negative int64.
    const uint64_t magnitude = ns < 0 ? uint64_t(-(ns + 1)) + 1 : uint64_t(ns);
    text += std::to_string(magnitude / 1000);
    // The fraction is printed as three digits, then trailing zeros are cut: 1500 gives "1.5", 1005
    // gives "1.005", 2000 gives "2".
    if (uint64_t fraction = magnitude % 1000; fraction != 0) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03u", unsigned(fraction));
        std::string tail = digits;
        tail.erase(tail.find_last_not_of('0') + 1);
        text += "." + tail;
    }
    return text;
}

std::optional<Picture> pictureOf(const DeliverableProfile& deliverable, int port, const DesignReader& read,
                                 std::string& missing) {
    // Cleared so that ok() reflects only the reads of this call.
    missing.clear();
    Reader reader(deliverable, read, missing);
    // Any scan kind other than area gets the line-trigger picture.
    Picture p = deliverable.scan == ScanKind::area ? areaPicture(deliverable, port, reader)
                                                   : linePicture(deliverable, port, reader);
    if (!reader.ok()) return std::nullopt;
    return p;
}

std::string svgOf(const Picture& p) {
    Svg svg(p.spanNs);
    // y advances by one line height for each wrapped line of the facts.
    int y = 24;
    svg.text(10, y, p.title, "title");
    for (const std::string& fact : p.facts)
        for (const std::string& line : wrapped(fact, kTextColumns))
            svg.text(10, y += kLineHeight, line, "fact");
    // Rows start here, and the grid lines run from here down to the axis.
    const int top = y + 14;
    y = top;

    for (const Row& row : p.rows) {
        // The high level is drawn 20 units above the low one.
        const int high = y + 8, low = high + kWaveHeight;
        svg.out += "<g class=\"row\">\n";
        svg.text(10, low - 4, row.label, "label");
        switch (row.kind) {
        case Row::Kind::pulses: svg.path(pulsePath(svg, row, low, high), "wave"); break;
        case Row::Kind::marks: {
            std::string d = "M" + decimal(kPlotLeft) + " " + decimal(low) + " H" + decimal(kPlotRight);
            for (const Span& s : row.high)
                if (s.start >= 0 && s.start < p.spanNs)
                    d += " M" + decimal(svg.x(s.start)) + " " + decimal(low) + " V" + decimal(high);
            svg.path(d, "wave");
            break;
        }
        case Row::Kind::level: {
            const int level = row.levelHigh ? high : low;
            svg.path("M" + decimal(kPlotLeft) + " " + decimal(level) + " H" + decimal(kPlotRight), "wave");
            break;
        }
        case Row::Kind::text: svg.text(kPlotLeft, low - 4, row.words, "words"); break;
        }
        svg.text(kPlotLeft, low + 16, row.detail, "detail");
        svg.out += "</g>\n";
        y += kRowHeight;
    }
    const int axis = y + 6;
    if (!p.grid.empty()) {
        std::string d;
        for (int64_t t : p.grid)
            d += (d.empty() ? "M" : " M") + decimal(svg.x(t)) + " " + decimal(top) + " V" + decimal(axis);
        svg.path(d, "grid");
    }

    // The time axis in microseconds.
    const int64_t step = axisStep(p.spanNs);
    std::string d = "M" + decimal(kPlotLeft) + " " + decimal(axis) + " H" + decimal(kPlotRight);
    std::string labels;
    // Ticks run from 0 to the span inclusive, one per axisStep, and are labelled in µs.
    for (int64_t t = 0; t <= p.spanNs; t += step)
        d += " M" + decimal(svg.x(t)) + " " + decimal(axis) + " V" + decimal(axis + 5);
    svg.out += "<g class=\"axis\">\n";
    svg.path(d, "axis");
    for (int64_t t = 0; t <= p.spanNs; t += step)
        svg.text(svg.x(t), axis + 18, microseconds(t), "tick");
    svg.text(10, axis + 18, "time in µs", "unit");
    svg.out += "</g>\n";

    // Notes start below the tick labels.
    y = axis + 18 + 8;
    for (const std::string& note : p.notes)
        for (const std::string& line : wrapped(note, kTextColumns))
            svg.text(10, y += kLineHeight, line, "note");
    // The height is known only once every note is laid out, so the document header is built last.
    const int height = y + 14;

    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    doc += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + decimal(kWidth) + "\" height=\"" + decimal(height) +
           "\" viewBox=\"0 0 " + decimal(kWidth) + " " + decimal(height) + "\">\n";
    doc += "<title>" + escaped(p.title) + "</title>\n";
    doc +=
        "<style>\n"
        "text { font-family: sans-serif; font-size: 12px; fill: #222; }\n"
        ".title { font-size: 15px; font-weight: bold; }\n"
        ".label { font-weight: bold; }\n"
        ".detail, .tick, .unit { font-size: 11px; fill: #555; }\n"
        ".tick { text-anchor: middle; }\n"
        ".words { font-style: italic; fill: #666; }\n"
        ".note { font-style: italic; fill: #8a4b00; }\n"
        "path { fill: none; }\n"
        ".wave { stroke: #1455a4; stroke-width: 2; }\n"
        ".grid { stroke: #bbb; stroke-dasharray: 3 3; }\n"
        ".axis { stroke: #222; }\n"
        "</style>\n";
    // The background is filled in white before the drawn content.
    doc += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    return doc + svg.out + "</svg>\n";
}

std::string textOf(const Picture& p) {
    std::string out = p.title + "\n";
    for (const std::string& fact : p.facts)
        out += "  " + fact + "\n";
    for (const Row& row : p.rows) {
        std::string label = row.label + ":";
        // Each label is padded to at least 16 columns, always with one blank after the colon:
        // "trigger:" becomes 16 columns, and a 20-character label gets 21.
        label.resize(std::max<size_t>(label.size() + 1, 16), ' ');
        out += "  " + label + row.detail;
        // Only text rows add their words; waveform rows show just the detail.
        if (row.kind == Row::Kind::text && !row.words.empty()) out += "; " + row.words;
        out += "\n";
    }
    out += "  drawn: 0 to " + microseconds(p.spanNs) + " µs\n";
    for (const std::string& note : p.notes)
        out += "  " + note + "\n";
    return out;
}

}  // namespace appletctl::timing
