// The picture of a port's trigger outputs: what the values the design holds
// imply over a few trigger periods, as an SVG drawing and as a short text.
//
// The values are those the design received (read back from the host
// stand-in), converted with the applet's tick arithmetic: the area trigger
// counts ticks of 8 ns, the line trigger takes microseconds. Times in the
// picture are whole nanoseconds, so the drawing is made with integers only
// and comes out byte for byte the same on every platform and locale.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/QorParams.h"
#include "profile/DeliverableProfile.h"

namespace appletctl::timing {

// A span of time [start, end) in nanoseconds from the first trigger.
struct Span {
    int64_t start;
    int64_t end;
};

// One signal of the picture.
struct Row {
    enum class Kind { pulses, marks, level, text };
    Row(std::string label, std::string detail, Kind kind, std::vector<Span> high = {})
        : label(std::move(label)), detail(std::move(detail)), kind(kind), high(std::move(high)) {}

    std::string label;   // the signal's name, "pulse form 0"
    std::string detail;  // its values in words, one line
    Kind kind = Kind::text;
    std::vector<Span> high;  // pulses: where the signal is high; marks: the instants (start)
    bool inverted = false;   // pulses: drawn low where `high` says high
    bool levelHigh = false;  // level: the constant level
    std::string words;       // text: what stands in the drawing instead of a signal
};

struct Picture {
    std::string title;               // deliverable, port and what is drawn
    std::vector<std::string> facts;  // the source of the triggers and the state of the switches
    int64_t spanNs = 0;              // the time the drawing covers, from 0
    std::vector<int64_t> grid;       // instants marked across every row: the triggers or lines
    std::vector<Row> rows;
    std::vector<std::string> notes;  // what the values do not fix, said rather than drawn
};

// Reads a design parameter of the deliverable on a port; nothing when the
// design lacks it.
struct DesignReader {
    std::function<std::optional<uint64_t>(kelo::applet::catalogue::Qor, int port)> unsignedValue;
    std::function<std::optional<double>(kelo::applet::catalogue::Qor, int port)> doubleValue;
};

// The picture of a port of an area-scan or a line-scan deliverable; the name
// of a design parameter that could not be read in `missing` otherwise.
std::optional<Picture> pictureOf(const kelo::applet::DeliverableProfile& deliverable, int port,
                                 const DesignReader& read, std::string& missing);

std::string svgOf(const Picture& picture);
std::string textOf(const Picture& picture);

// A double as short as it reads back the same, whatever the locale.
std::string shortest(double value);

// A time in microseconds from whole nanoseconds, as short as it is exact:
// 8 gives "0.008", 125000000 "125000".
std::string microseconds(int64_t ns);

}  // namespace appletctl::timing
