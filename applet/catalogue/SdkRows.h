// The SDK parameter rows of all ten deliverables, in list order: the common
// run, the colour blocks and the two trigger blocks. A row holds every scalar
// fact of a parameter: the deliverables that have it, its write type and
// description text, how a read answers, its start values, what a
// configuration file does with it and the record the description tree
// publishes, whose range and table, and an integer's step, are also the
// static rule of every write. A deliverable's ordinals, and the keys of a
// port section, follow the order of the rows it has, counted from 0. A name
// whose place, text or type differs between deliverables has one row per
// variant with disjoint deliverable sets (the white-balance factors and
// FG_SENDSOFTWARETRIGGER); a start value that differs by deliverable or port
// is a variant inside the row.
//
// Adding a parameter. Every file a new row touches is named below, tests
// included, each step with the check that catches its omission. A parameter
// of the project's own that writes one design register per port is edited
// by hand in seven files: this one, its family's header and source,
// description/DescriptionRows.cpp, catalogue/QorParams.def, one module
// template under sim/designs/modules/ and tests/support/PublishedCounts.h.
// The scripts of steps 3, 7 and 8 write the rest: catalogue/SdkParams.def,
// generated/PortNames.inc, the ten images sim/designs/*.hap and
// docs/reference/. No other test is edited: the tests that restate the
// listed names, a port section's keys or the start-up writes take what a
// row of the project's own adds from the rows (ownRows() in
// PublishedCounts.h). A listed name also changes the test that restates its
// neighbours, which then shows where its list parts from the row's.
//
// What a row's facts are chosen by:
//   - Its place in the table. A listed name (one the list of names has)
//     goes at its place in list order. A row of the project's own goes at
//     the end of the table, after the last row of every deliverable, so
//     that the listed names keep their ordinals and their places in a port
//     section; its ordinal, its key and its start-up write then come after
//     every listed one of its deliverables.
//   - Its id: a listed name's own; a row of the project's own takes an id
//     no row has. Check: two rows with one id in a deliverable stop the
//     build (dispatch/Bindings.cpp).
//   - Its deliverables: the set of those that have it (deliverables::all,
//     frame, scan, twin, solo, mosaic, color, mono and their & and |); its
//     design register must exist in each.
//   - Its write type: the value a client writes. i32 for an enumeration
//     (choice(...)) or a number that may be negative, u32 for a count, a
//     size or a register value that is never negative (0..255 included),
//     u64 beyond 32 bits, f64 for a real value, text, readOnly for a value
//     only read. The record takes the matching kind (uintValue, intValue or
//     choice, uint64Value, realValue, textValue), the setter takes the
//     write type (the build checks) and writes the register in it.
//   - The access and level of its record: a listed name's as its
//     description gives them. Otherwise access 7 (readable, writable and
//     the bit most writable records carry) for a writable row and 1 for a
//     read-only one, and level 1; 3 is kept for the image geometry and 2
//     marks the finer settings of a group (sizes and gaps in pixels,
//     downscales, debug entries). A family that makes a parameter relevant
//     or irrelevant rewrites its access word at run time; the record holds
//     the value at start-up.
//   - Its family: the one that owns the design module its register belongs
//     to (the buffer: GeometryFamily; the output format and white balance:
//     geometry/; the camera simulator: SimulatorFamily; the lookup table:
//     LutFamily; the image selector and the timeout: TimeoutFamily; the
//     debug entries: DebugFamily; the board status and overflow:
//     StatusFamily; the trigger process: AreaTriggerFamily or
//     LineScanFamily), or, where the setter reads other parameters, the one
//     that keeps them. A new family only for a new module (family/Family.h).
//   - Its place in the description tree: a listed name's as its description
//     gives it; otherwise in the group of its family's parameters of the
//     same module, after them (the image selector's "Image Selector", the
//     simulator's "Camera Simulator"), in a group of that group's
//     deliverables.
//
// The steps:
//   1. Its row here: row(name, SDK id, deliverables, write type, text[,
//      read]), then for a writable row .start(...) / .startText(...) /
//      .startOnPort(...), .saved(...) when the configuration file holds it
//      or .notSaved() when it does not, .publish(...) with its record, and
//      .writtenAtStartup() when the start-up defaults write it (at its place
//      in list order, which is the order of the defaults) or
//      .notWrittenAtStartup(); .perPortGetNames() when the applet offers
//      get_sdk_param_<NAME>_P0/_P1, .perPortRangeNames() when it offers
//      update_dynamic_range_<NAME>_P0/_P1 (step 5 binds its range updater).
//      Checks: a writable row without one of the two start-up marks
//      (FgQorWrapperImpl.cpp), or without .saved(...) or .notSaved()
//      (SdkCatalogue.cpp), stops the build naming the row; a start value on
//      every port (FgQorWrapperImpl.cpp); a record and text for every
//      published row (SdkCatalogue.cpp).
//   2. Its static rule. Every write (the typed write, the start-up defaults
//      and both phases of a configuration load) checks the record's range and
//      enumeration table, and an integer row's step; a double row's step is
//      published only, no write checks it. Where the setter computes the
//      maximum from other values (its family republishes it), mark the row,
//      or the static rule refuses what the setter accepts or answers before
//      the setter's own checks: .maximumSetBySetter(deliverables, why[, the
//      largest value a double takes in any state]) where that maximum can
//      rise above the record's first one; the static rule then leaves the
//      maximum to the setter on every road. .maximumAndStepCheckedBySetter(
//      deliverables, why) where the setter checks its maximum, with the
//      design reads it needs, before its step; the check before the setter
//      then takes the minimum only, and a configuration file's value still
//      passes the whole published rule. Check: nothing catches a missing
//      mark but the setter's own tests; a row whose accepted range depends
//      on other values is named in kDependentRanges of
//      tests/dispatch/static_range_test.cpp, which otherwise expects the
//      published ends accepted and the values one step beyond refused.
//   3. Run applet/generated/generate.py: it derives the id list
//      (catalogue/SdkParams.def) and the per-port names
//      (generated/PortNames.inc) from the rows: the write names
//      set_sdk_param_<NAME>_P0/_P1 of every writable row in the type it is
//      written with, the read names of a row marked .perPortGetNames() in
//      the type it is read in (the write type, or the kind of the record a
//      read-only row publishes) and the range names of a row marked
//      .perPortRangeNames(). Checks: a name missing from the id list does
//      not compile; a stale id, or a writable or marked row without its
//      per-port names, stops the build naming the row
//      (dispatch/Bindings.cpp); the test generated_files_up_to_date
//      compares both files.
//   4. Its name in the description tree at its place
//      (description/DescriptionRows.cpp) when it publishes a record. Check:
//      every published row stands once in the tree of each deliverable that
//      has it.
//   5. Its setter (and getter, if the read is not the cached value, and
//      range updater, if the row is marked .perPortRangeNames()) in its
//      family: declared in the class (<Name>Family.h), defined in
//      <Name>Family.cpp, and one line in the binding table after the class.
//      Checks: a writable row without a setter binding, or a marked row
//      without a range updater (rangeUpdater<&...>()), stops the build
//      naming the row; a setter must take the type its row is written with.
//   6. tests/support/PublishedCounts.h: every new row changes it, in each
//      deliverable that has the row: the SDK names, and as they apply the
//      writable names, the keys of a port section and of each load phase,
//      the enumeration tables and Info symbols, the design names resolved
//      at start-up (a register per port is a name per port of the image
//      processes, qorImage; one of the trigger process counts in
//      qorTrigger) and the events. Raise it before step 7 runs compose.py,
//      which reads it and refuses to write a design whose start-up names or
//      events differ from it. Checks: the catalogue test (names, keys,
//      tables, design names), catalogue_e2e_test and design_images_test.
//   7. A new design parameter it writes: its line in catalogue/QorParams.def
//      (an image or a trigger process; a per-port trigger line names camera
//      0) and its param line in the template of its module under
//      sim/designs/modules/: an image process's module (compose.py's
//      image_process() lists them), the area trigger's area_*.txt or the
//      line-scan trigger's scan_*.txt (trigger_process() lists them; a name
//      per camera is written with {cam}). Then run sim/designs/compose.py,
//      which writes the ten images. Checks: a name the design lacks is a
//      start-up warning, which StartUpWarnings.ShippedDesignsGiveNone
//      reports; design_images_test counts each image's start-up names; the
//      test design_images_up_to_date compares the images with the
//      templates.
//   8. What follows the row without a hand edit: docs/reference, written
//      again from the built plug-ins with build/native/bin/kelo_reference
//      docs/reference when the row is published (test
//      parameter_reference_up_to_date; its diff is the row's own lines
//      and the counts of the pages it joins);
//      scripts/format, which formats the C++ files git tracks, so a new
//      file is added first (test tree_is_formatted). The tests that follow
//      a row of the project's own by themselves: the expected files of
//      tests/config/config_test.cpp end each port section with its key and
//      start value; the start-up writes of
//      tests/dispatch/startup_values_test.cpp end each port with what a
//      typed write of its start value writes; the catalogue tests expect
//      its name after the listed ones.
#pragma once

#include <cfloat>

#include "catalogue/EnumTables.h"
#include "catalogue/SdkCatalogue.h"

namespace kelo::applet::catalogue {

namespace sdk_rows {
using enum SdkParam;
using enum WriteType;
using enum Symbol;
using namespace deliverables;
namespace tables = enum_tables;

inline constexpr DeliverableSet frameColor = frame & color;
inline constexpr DeliverableSet scanColor = scan & color;

// The read answers that differ from the implied one (see ReadKind).
inline constexpr ReadKind getterRead = ReadKind::getter;
inline constexpr ReadKind routingRead = ReadKind::boardRouting;
inline constexpr ReadKind hostRead = ReadKind::host;
inline constexpr ReadKind dmaStatusRead = ReadKind::hostDmaStatus;
inline constexpr ReadKind textRead = ReadKind::text;
inline constexpr ReadKind lutRead = ReadKind::lutElement;

// What a configuration file does with a row, and the form of a read-only
// saved row.
inline constexpr Persist applied = Persist::applied;
inline constexpr Persist cacheOnly = Persist::cacheOnly;
inline constexpr Persist appliedOnly = Persist::appliedOnly;
inline constexpr Persist savedOnly = Persist::savedOnly;
inline constexpr KeyForm integer = KeyForm::integer;
inline constexpr KeyForm real = KeyForm::real;
inline constexpr KeyForm int64 = KeyForm::int64;

constexpr SdkRow row(SdkParam param, int32_t id, DeliverableSet in, WriteType write, const char* description,
                     ReadKind read = ReadKind::implied) {
    SdkRow row{};
    row.param = param;
    row.paramId = id;
    row.in = in;
    row.write = write;
    row.description = description;
    row.read = read;
    return row;
}

// ---------------------------------------------------------------- published records

// The continuous step of a double without a fixed one.
inline constexpr double kContinuous = DBL_EPSILON;
// Latin-1: the micro sign, then "s".
inline constexpr char kMicroseconds[] = "\xB5s";
inline constexpr Limit kU64Max = int64_t{144115188075855871};  // 2^57 - 1

// The highest line or frame rate of the camera simulator in any state: the
// narrowest applied width, P pixels, in a frame of one line allows F / 2P,
// 1.5e9 / 24 at P = 12 and just below it at P = 8.
inline constexpr double kSimulatorRateLimit = 62500000.0;

inline constexpr TableRole kSignals = TableRole::outputSignals;
inline constexpr TableRole kAnalyzer = TableRole::analyzerSignals;

constexpr Record number(RecordKind kind, const char* label, Limit min, Limit max, Limit step, int32_t access,
                        int32_t level, const char* unit) {
    Record record;
    record.kind = kind;
    record.label = label;
    record.min = min;
    record.max = max;
    record.step = step;
    record.access = access;
    record.level = level;
    record.unit = unit;
    return record;
}

constexpr Record uintValue(const char* label, Limit min, Limit max, Limit step, int32_t access, int32_t level,
                           const char* unit = "") {
    return number(RecordKind::u32, label, min, max, step, access, level, unit);
}
constexpr Record intValue(const char* label, Limit min, Limit max, Limit step, int32_t access, int32_t level,
                          const char* unit = "") {
    return number(RecordKind::i32, label, min, max, step, access, level, unit);
}
constexpr Record uint64Value(const char* label, Limit min, Limit max, Limit step, int32_t access, int32_t level,
                             const char* unit = "") {
    return number(RecordKind::u64, label, min, max, step, access, level, unit);
}
constexpr Record int64Value(const char* label, Limit min, Limit max, Limit step, int32_t access, int32_t level,
                            const char* unit = "") {
    return number(RecordKind::i64, label, min, max, step, access, level, unit);
}
constexpr Record realValue(const char* label, Limit min, Limit max, Limit step, int32_t access, int32_t level,
                           const char* unit = "") {
    return number(RecordKind::f64, label, min, max, step, access, level, unit);
}

constexpr Record array(RecordKind kind, const char* label, Limit count, Limit min, Limit max, Limit step,
                       int32_t access, int32_t level, const char* unit) {
    Record record = number(kind, label, min, max, step, access, level, unit);
    record.count = count;
    return record;
}
constexpr Record uintArray(const char* label, Limit count, Limit min, Limit max, Limit step, int32_t access,
                           int32_t level, const char* unit = "") {
    return array(RecordKind::u32Array, label, count, min, max, step, access, level, unit);
}
constexpr Record realArray(const char* label, Limit count, Limit min, Limit max, Limit step, int32_t access,
                           int32_t level, const char* unit = "") {
    return array(RecordKind::f64Array, label, count, min, max, step, access, level, unit);
}

constexpr Record choice(const char* label, std::span<const EnumTableEntry> table, int32_t access, int32_t level) {
    Record record;
    record.kind = RecordKind::enumeration;
    record.label = label;
    record.table = table;
    record.access = access;
    record.level = level;
    return record;
}
constexpr Record choice(const char* label, TableRole role, int32_t access, int32_t level) {
    Record record = choice(label, std::span<const EnumTableEntry>{}, access, level);
    record.role = role;
    return record;
}

constexpr Record textValue(const char* label, const char* defaultText, int32_t access, int32_t level) {
    Record record;
    record.kind = RecordKind::text;
    record.label = label;
    record.defaultText = defaultText;
    record.access = access;
    record.level = level;
    return record;
}

// The white-balance factors of every colour variant.
inline constexpr Record kRedGain = realValue("Red Gain", 0, 3.9990234375, 0.0009765625, 7, 1);
inline constexpr Record kGreenGain = realValue("Green Gain", 0, 3.9990234375, 0.0009765625, 7, 1);
inline constexpr Record kBlueGain = realValue("Blue Gain", 0, 3.9990234375, 0.0009765625, 7, 1);

// The four pulse form generators of the area trigger.
inline constexpr Record kGeneratorDownscale = uintValue("Downscale", 1, 7, 1, 7, 2);
inline constexpr Record kGeneratorPhase = uintValue("Phase", 0, 6, 1, 7, 2);
inline constexpr Record kGeneratorDelay = realValue("Delay", 0, 34000000, 0.008, 7, 1, kMicroseconds);
inline constexpr Record kGeneratorWidth = realValue("Signal Width", 1, 68000000, 0.008, 7, 1, kMicroseconds);

// ---------------------------------------------------------------- the rows

inline constexpr const char kNoText[] = "";
inline constexpr const char kDebugOnly[] = "Debug-Interface, Internal Use ONLY.";
inline constexpr const char kRedGainRgb[] = "Red gain of the Rgb white balancing.";
inline constexpr const char kGreenGainRgb[] = "Green gain of the Rgb white balancing.";
inline constexpr const char kBlueGainRgb[] = "Blue gain of the Rgb white balancing.";
inline constexpr const char kSelectOutputSource[] = "Select the output source.";
inline constexpr const char kSelectGpoSource[] = "Select the output source for this GPO.";
inline constexpr const char kSelectFrontGpoSource[] = "Select the output source for this front GPO.";

// clang-format off
inline constexpr SdkRow kSdkRows[] = {
    row(FG_TIMEOUT, 600, all, u32, "Time an acquisition waits for the next image before it reports a timeout.")
        .start(1000000).saved(applied)
        .publish(uintValue("Timeout", 2, 2147483646, 1, 7, 1, "seconds"))
        .writtenAtStartup(),
    row(FG_APPLET_VERSION, 24020, all, readOnly, "Version number of the applet.")
        .publish(uintValue("Applet version", 0, 0, 0, 1, 1)),
    row(FG_APPLET_REVISION, 24030, all, readOnly, "Revision number of the applet.")
        .publish(uintValue("Applet revision", 0, 0, 0, 1, 1)),
    row(FG_APPLET_ID, 24010, all, readOnly, "Identification text of the loaded design.", textRead)
        .publish(textValue("Applet Id", "", 1, 1))
        .perPortGetNames(),
    row(FG_APPLET_BUILD_TIME, 24011, all, readOnly, "Date and time the loaded design was built.", textRead)
        .publish(textValue("Build Time", "", 1, 1))
        .perPortGetNames(),
    row(FG_HAP_FILE, 24108, all, readOnly, "Name of the design file the applet runs.", textRead)
        .publish(textValue("HAP file", "*.hap", 1, 1))
        .perPortGetNames(),
    row(FG_DMASTATUS, 24092, all, readOnly, "Status of the DMA channel of this port.", dmaStatusRead)
        .publish(uintValue("DMA Status", 0, 0, 0, 1, 1)),
    row(FG_CAMSTATUS, 2000, all, readOnly, "Camera status of this port: 1 when the status of the camera can be read.")
        .publish(uintValue("Camera Status", 0, 1, 1, 1, 1))
        .perPortGetNames(),
    row(FG_CAMSTATUS_EXTENDED, 2050, all, readOnly,
        "Returns the extended status of the camera. Bit = meaning: 0 = CameraPixelClk, 1 = CameraLval, "
        "2 = CameraFval, 3 = Camera CC1 Signal, 4 = ExTrg / external trigger, 5 = BufferOverflow, "
        "6 = BufferStatus-LSB, 7 = BufferStatus-MSB")
        .publish(uintValue("Camera Status Extended", 0, 255, 1, 1, 1))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_FPGA_TEMPERATURE, 200341, all, readOnly, "Current temperature of the FPGA in degrees Celsius.")
        .publish(realValue("FGPA Temperature", 0, 1000, 0, 1, 1, "Celsius"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_FPGA_VCC_INT, 200342, all, readOnly, "Current core supply voltage of the FPGA in volts.")
        .publish(realValue("FGPA Vcc Int", -1000, 1000, 0, 1, 1, "V"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_FPGA_VCC_AUX, 200343, all, readOnly, "Current auxiliary supply voltage of the FPGA in volts.")
        .publish(realValue("FGPA Vcc Aux", -1000, 1000, 0, 1, 1, "V"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_FPGA_VCC_BRAM, 200372, all, readOnly, "Current block-RAM supply voltage of the FPGA in volts.")
        .publish(realValue("FGPA Vcc BRAM", -1000, 1000, 0, 1, 1, "V"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_CURRENT_LINK_WIDTH, 200373, all, readOnly, "Number of PCI Express lanes the board is connected with.")
        .publish(uintValue("Current Link Width", 0, 15, 0, 1, 1, "lanes"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_CURRENT_LINK_SPEED, 200374, all, readOnly,
        "Speed of the PCI Express link the board is connected with.")
        .publish(realValue("Current Link Speed", 0, 1000, 0, 1, 1, "GB/s"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_PCIE_LINK_GEN2_CAPABLE, 200375, all, readOnly,
        "Tells whether the board supports PCI Express Gen2 speed.")
        .publish(choice("PCIe Link Gen 2 Capable", tables::YesNo, 1, 1))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_PCIE_LINK_PARTNER_GEN2_CAPABLE, 200376, all, readOnly,
        "Tells whether the PCI Express slot of the host supports Gen2 speed.")
        .publish(choice("PCIe Link Partner Gen 2 Capable", tables::YesNo, 1, 1))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_PCIE_TRAINED_PAYLOAD_SIZE, 200377, all, readOnly,
        "Maximum PCI Express payload size negotiated with the host, in bytes.")
        .publish(uintValue("PCIe Trained Payload Size", 0, 15, 0, 1, 1, "byte"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_EXTENSION_CONNECTOR_PRESENT, 200378, all, readOnly,
        "Tells whether an extension board is plugged into the extension connector.")
        .publish(choice("Extension Connector Present", tables::YesNo, 1, 1))
        .perPortGetNames(),
    row(FG_ALTERNATIVE_BOARD_DETECTION, 200381, all, readOnly, "Board variant detected by the design.")
        .publish(choice("Alternative Board Detection", tables::OnOff, 1, 1))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_FPGA_DNA, 200349, all, readOnly, "Unique device identifier of the FPGA.")
        .publish(uint64Value("FPGA DNA", 0, kU64Max, 0, 1, 1))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_CHANNEL_CURRENT, 200350, all, readOnly, "Current drawn on each CoaXPress channel, in amperes.")
        .publish(realArray("Channel Current", 2, -100000, 100000, 0, 1, 1, "A"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_CHANNEL_VOLTAGE, 200351, all, readOnly, "Supply voltage on each CoaXPress channel, in volts.")
        .publish(realArray("Channel Voltage", 2, -100000, 100000, 0, 1, 1, "V"))
        .perPortGetNames(),
    row(FG_SYSTEMMONITOR_CHANNEL_STATE, 200353, all, readOnly, "Power state of each CoaXPress channel.")
        .publish(uintArray("Channel State", 2, 0, 100000, 1, 1, 1))
        .perPortGetNames(),
    row(FG_TRANSFER_LEN, 5210, all, readOnly, kNoText, hostRead),
    row(FG_NR_OF_PROCESSES, 3070, all, readOnly, kNoText),
    row(FG_NR_OF_DMAS, 3050, all, readOnly, kNoText, hostRead),
    row(FG_NR_OF_CAMS, 3060, all, readOnly, kNoText, hostRead),
    row(FG_DMA_PORT, 3080, all, readOnly, kNoText, hostRead),
    row(FG_CAM_PORT, 3090, all, readOnly, kNoText, hostRead),
    row(FG_APC_STOP_TIMEOUT, 601, all, readOnly, kNoText, hostRead),
    // The debug source is saved but not restored: a file is applied to the
    // debug entry selected when it is loaded.
    row(FG_DEBUGSOURCE, 900001, all, u32, kDebugOnly)
        .start(0).saved(savedOnly)
        .publish(uintValue("Debug Source", 0, 10, 1, 7, 2))
        .notWrittenAtStartup(),
    row(FG_DEBUGSOURCENAME, 900006, all, readOnly, kDebugOnly, textRead)
        .publish(textValue("Debug Source Name", "", 1, 1))
        .perPortGetNames(),
    row(FG_DEBUGINENABLE, 900002, all, i32, kDebugOnly, getterRead)
        .start(0).saved(savedOnly)
        .publish(choice("Debug Input Mode", tables::OnOff, 7, 1))
        .notWrittenAtStartup()
        .perPortGetNames(),
    row(FG_DEBUGFILE, 900000, all, text, kDebugOnly, textRead)
        .startText("").saved(applied)
        .publish(textValue("Debug File", "", 7, 1))
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_DEBUGINSERT, 900003, all, i32, kDebugOnly)
        .start(1).notSaved()
        .publish(choice("Debug Insert Image", tables::Apply, 7, 1))
        .notWrittenAtStartup(),
    row(FG_DEBUGWRITEPIXEL, 900010, all, u64, kDebugOnly)
        .start(0).notSaved()
        .publish(uint64Value("Debug Write Pixel", 0, kU64Max, 1, 7, 2))
        .notWrittenAtStartup(),
    row(FG_DEBUGWRITEFLAG, 900011, all, i32, kDebugOnly)
        .start(0).notSaved()
        .publish(choice("Debug Write Flag", tables::EnumWriteFlag, 7, 1))
        .notWrittenAtStartup(),
    row(FG_DEBUGOUTENABLE, 900004, all, i32, kDebugOnly, getterRead)
        .start(0).saved(savedOnly)
        .publish(choice("Debug Output Mode", tables::OnOff, 7, 1))
        .notWrittenAtStartup()
        .perPortGetNames(),
    row(FG_DEBUGOUTXPOS, 900007, all, readOnly, kDebugOnly)
        .publish(uintValue("Debug Output XPosition", minWidth, maxWidth, 1, 1, 1, "pixel"))
        .perPortGetNames(),
    row(FG_DEBUGOUTYPOS, 900008, all, readOnly, kDebugOnly)
        .publish(uintValue("Debug Output YPosition", minHeight, maxHeight, 1, 1, 1, "pixel"))
        .perPortGetNames(),
    row(FG_DEBUGOUTPIXEL, 900009, all, readOnly, kDebugOnly)
        .publish(uintValue("Debug Output Pixel", 0, int64_t{4294967295}, 1, 1, 2, "pixel"))
        .perPortGetNames()
        .perPortRangeNames(),
    row(FG_DEBUGREADY, 900012, all, readOnly, kDebugOnly)
        .publish(choice("Debug Write Ready", tables::YesNo, 1, 1))
        .perPortGetNames(),
    row(FG_DEBUGSAVECONFIG, 900013, all, text, kDebugOnly, textRead)
        .startText("").notSaved()
        .publish(textValue("Debug Save Config", "*.mcf", 7, 1))
        .notWrittenAtStartup()
        .perPortGetNames(),
    row(FG_PIXELFORMAT, 200368, all, i32, "Pixel format the camera sends.")
        .start(785, mosaic).start(1025, color).start(257, mono).saved(applied)
        .publish(choice("Pixel Format", TableRole::pixelFormats, 7, 1))
        .writtenAtStartup(),
    row(FG_CXP_TRIGGER_PACKET_MODE, 200369, all, i32,
        "Selects whether trigger packets are sent to the camera on both trigger edges or on the rising edge only.")
        .start(0).saved(applied)
        .publish(choice("CXP Trigger Packet Mode", tables::CXPTriggerPacketMode, 7, 1))
        .writtenAtStartup(),
    row(FG_VANTAGEPOINT, 300112, all, i32,
        "Corner of the sensor image that the output image starts with; mirrors the image horizontally, "
        "vertically or both.")
        .start(0).saved(applied)
        .publish(choice("Vantage Point", tables::VantagPointsAll, 3, 1))
        .writtenAtStartup(),
    row(FG_SENSORWIDTH, 200220, all, u32, "Width of the camera sensor in pixels.")
        .start(1024).saved(applied)
        .publish(uintValue("Sensor Width", minWidth, maxWidth, 1, 3, 2, "pixel"))
        .maximumAndStepCheckedBySetter(all, "the maximum follows from the vantage point and, mirrored vertically, "
                                       "from the design's memory, whose reads come before it")
        .writtenAtStartup()
        .perPortRangeNames(),
    row(FG_SENSORHEIGHT, 200221, all, u32, "Height of the camera sensor in lines.")
        .start(1024).saved(applied)
        .publish(uintValue("Sensor Height", minHeight, maxHeight, 1, 3, 2, "pixel"))
        .maximumAndStepCheckedBySetter(all, "the maximum follows from the vantage point and, mirrored vertically, "
                                       "from the design's memory, whose reads come before it")
        .writtenAtStartup()
        .perPortRangeNames(),
    row(FG_WIDTH, 100, all, u32, "Width of the transferred image region in pixels.")
        .start(1024).saved(applied)
        .publish(uintValue("Width", minWidth, maxWidth, widthStep, 3, 2, "pixel"))
        .maximumAndStepCheckedBySetter(all, "the width's maximum follows from the x offset and the memory, and is checked "
                             "before the step")
        .writtenAtStartup()
        .perPortRangeNames(),
    row(FG_HEIGHT, 200, all, u32, "Height of the transferred image region in lines.")
        .start(1024).saved(applied)
        .publish(uintValue("Height", minHeight, maxHeight, 1, 3, 2, "pixel"))
        .writtenAtStartup()
        .perPortRangeNames(),
    row(FG_XOFFSET, 300, all, u32, "Horizontal offset of the transferred image region in pixels.")
        .start(0).saved(applied)
        .publish(uintValue("XOffset", 0, maxXOffset, widthStep, 3, 2, "pixel"))
        .maximumAndStepCheckedBySetter(all, "the x offset's maximum follows from the width and the memory, and is checked "
                             "before the step")
        .writtenAtStartup()
        .perPortRangeNames(),
    row(FG_YOFFSET, 400, all, u32, "Vertical offset of the transferred image region in lines.")
        .start(0).saved(applied)
        .publish(uintValue("YOffset", 0, maxYOffset, 1, 3, 2, "pixel"))
        .maximumSetBySetter(scan, "a line-scan image has no buffer y offset, so the offset alone may reach "
                            "Hmax; published is Hmax - 1")
        .writtenAtStartup()
        .perPortRangeNames(),
    row(FG_FILLLEVEL, 110086, all, readOnly, "Fill level of the buffers.")
        .publish(uintValue("Buffer fill level", 0, 100, 1, 1, 1, "%"))
        .perPortGetNames(),
    row(FG_OVERFLOW, 110087, all, readOnly, "Tells whether image data was lost because the frame buffer overflowed.")
        .publish(uintValue("Buffer overflow", 0, 1, 1, 1, 1))
        .perPortGetNames(),
    row(FG_FORMAT, 700, all, i32, "Output format of the image data transferred to the host.")
        .start(2, mosaic | color).start(3, mono).saved(applied)
        .publish(choice("Output Format", TableRole::outputFormats, 3, 1))
        .writtenAtStartup(),
    row(FG_BITALIGNMENT, 4010, all, i32,
        "Alignment of the pixel bits within the output format: left, right or a custom shift.")
        .start(1).saved(applied)
        .publish(choice("Alignment", tables::AlignmentModesBothWithCustom, 7, 1))
        .writtenAtStartup(),
    row(FG_PIXELDEPTH, 4000, all, readOnly, "Bit depth of the pixel data processed by the applet.")
        .publish(uintValue("Pixel Depth", 0, 128, 1, 1, 1, "bit")),
    row(FG_CUSTOM_BIT_SHIFT_RIGHT, 200396, all, u32,
        "Number of bits the pixel data is shifted to the right when the custom bit alignment is selected.")
        .start(0).saved(applied)
        .publish(uintValue("Bit Shift Right", 0, 15, 1, 7, 2, "bit"))
        .writtenAtStartup(),
    row(FG_CAMERASIMULATOR_ENABLE, 30099, all, i32,
        "Selects the image source of this port: the camera or the built-in camera simulator.")
        .start(0).saved(applied)
        .publish(choice("Image Source", tables::CameraSimulatorSource, 7, 1))
        .writtenAtStartup(),
    // The simulator's sizes and rates are only cached by a load; they take
    // effect when its select mode is applied.
    row(FG_CAMERASIMULATOR_WIDTH, 30102, all, u32, "Width of the simulated image in pixels.", getterRead)
        .start(1024).saved(cacheOnly)
        .publish(uintValue("Width", 1, simulatorMaxWidth, 1, 7, 2, "pixel"))
        .notWrittenAtStartup()
        .perPortRangeNames(),
    row(FG_CAMERASIMULATOR_LINE_GAP, 30105, all, u32, "Gap between two simulated lines in pixels.", getterRead)
        .start(0).saved(cacheOnly)
        .publish(uintValue("Line Gap", 0, simulatorMaxWidth, 1, 7, 2, "pixel"))
        .notWrittenAtStartup()
        .perPortRangeNames(),
    row(FG_CAMERASIMULATOR_HEIGHT, 200322, all, u32, "Height of the simulated image in lines.")
        .start(1024).saved(cacheOnly)
        .publish(uintValue("Height", 1, 65536, 1, 7, 2, "pixel"))
        .notWrittenAtStartup()
        .perPortRangeNames(),
    row(FG_CAMERASIMULATOR_FRAME_GAP, 200325, all, u32, "Gap between two simulated images in lines.", getterRead)
        .start(0).saved(cacheOnly)
        .publish(uintValue("Frame Gap", 0, 65536, 1, 7, 2, "pixel"))
        .notWrittenAtStartup(),
    row(FG_CAMERASIMULATOR_PATTERN, 200326, all, i32, "Test pattern the camera simulator generates.")
        .start(3).saved(applied)
        .publish(choice("Pattern", tables::CameraSimulatorPattern, 7, 1))
        .writtenAtStartup(),
    row(FG_CAMERASIMULATOR_PATTERN_OFFSET, 200356, all, u32, "Pixel value the simulated test pattern starts with.")
        .start(0).saved(applied)
        .publish(uintValue("Pattern Offset", 0, 255, 1, 7, 2, "pixel value"))
        .writtenAtStartup(),
    row(FG_CAMERASIMULATOR_ROLL, 200327, all, i32, "When on, the simulated test pattern moves by one step from image to image.")
        .start(1).saved(applied)
        .publish(choice("Roll", tables::OnOff, 7, 1))
        .writtenAtStartup(),
    row(FG_CAMERASIMULATOR_SELECT_MODE, 200328, all, i32,
        "Selects how the speed of the camera simulator is given: by pixel frequency, line rate or frame rate.")
        .start(2, frame).start(1, scan).saved(applied)
        .publish(choice("Speed Mode", tables::CameraSimulatorMode, 7, 1))
        .writtenAtStartup(),
    row(FG_CAMERASIMULATOR_PIXEL_FREQUENCY, 30106, all, f64, "Pixel frequency of the camera simulator in MHz.", getterRead)
        .start(40.0).saved(cacheOnly)
        .publish(realValue("Pixel Frequency", 0, 4000, kContinuous, 7, 2, "MHz"))
        .notWrittenAtStartup()
        .perPortGetNames(),
    row(FG_CAMERASIMULATOR_LINERATE, 200329, all, f64, "Line rate of the camera simulator in Hz.", getterRead)
        .start(10240.0).saved(cacheOnly)
        .publish(realValue("Line Rate", 0.1, 10000000, kContinuous, 7, 2, "Hz"))
        .maximumSetBySetter(all, "the applied width bounds the rate, F / (W + P), which the size setters republish; "
                            "the narrowest line allows F / 2P", kSimulatorRateLimit)
        .notWrittenAtStartup()
        .perPortGetNames(),
    row(FG_CAMERASIMULATOR_FRAMERATE, 200352, all, f64, "Frame rate of the camera simulator in Hz.", getterRead)
        .start(10.0).saved(cacheOnly)
        .publish(realValue("Framerate", 0.1, 10000000, kContinuous, 7, 2, "Hz"))
        .maximumSetBySetter(all, "the applied width and the height bound the rate, F / (H (W + P)), which the size "
                            "setters republish; a frame of one narrowest line allows F / 2P", kSimulatorRateLimit)
        .notWrittenAtStartup()
        .perPortGetNames(),
    row(FG_CAMERASIMULATOR_TRIGGER_MODE, 200355, all, i32,
        "Selects whether the camera simulator runs freely or each rising trigger edge starts a line or an image.")
        .start(0).saved(applied)
        .publish(choice("Trigger Mode", tables::CameraSimulatorTriggerMode, 7, 1))
        .writtenAtStartup(),
    row(FG_CAMERASIMULATOR_ACTIVE, 30101, all, readOnly, "Number of clock cycles of a simulated line that carry pixel data.")
        .saved(savedOnly, integer)
        .publish(uintValue("Active Parts", simulatorMinParts, 2000, 1, 1, 1, "pixel"))
        .perPortGetNames(),
    row(FG_CAMERASIMULATOR_PASSIVE, 30100, all, readOnly,
        "Number of clock cycles of a simulated line that carry no pixel data.")
        .saved(savedOnly, integer)
        .publish(uintValue("Passive Parts", simulatorMinParts, 2000, 1, 1, 1, "pixel"))
        .perPortGetNames(),
    row(FG_IMG_SELECT_PERIOD, 25110, all, u32, "Only one image out of each period of this many images is transferred.")
        .start(1).saved(applied)
        .publish(uintValue("Image select period", 1, 256, 1, 7, 1, "image"))
        .writtenAtStartup(),
    row(FG_IMG_SELECT, 25111, all, u32, "Position, within each image select period, of the image that is transferred.")
        .start(0).saved(applied)
        .publish(uintValue("Image select", 0, 255, 1, 7, 1, "image"))
        .writtenAtStartup(),
    row(FG_SCALINGFACTOR_RED, 13000, scanColor, f64, kRedGainRgb)
        .start(1.0).saved(applied)
        .publish(kRedGain)
        .writtenAtStartup(),
    row(FG_SCALINGFACTOR_BLUE, 13010, scanColor, f64, kBlueGainRgb)
        .start(1.0).saved(applied)
        .publish(kBlueGain)
        .writtenAtStartup(),
    row(FG_SCALINGFACTOR_GREEN, 13030, scanColor, f64, kGreenGainRgb)
        .start(1.0).saved(applied)
        .publish(kGreenGain)
        .writtenAtStartup(),
    row(FG_LUT_ENABLE, 12030, lutEnable, i32, "Switches the lookup table on or off.")
        .start(0).saved(applied)
        .publish(choice("Enabled", tables::OnOff, 7, 1))
        .writtenAtStartup(),
    row(FG_LUT_TYPE, 110017, all, i32,
        "Selects whether the lookup table is computed from the processing parameters or loaded from a user file.")
        .start(3).saved(applied)
        .publish(choice("Type", tables::AcqLutTypes, 7, 1))
        .writtenAtStartup(),
    row(FG_LUT_IMPLEMENTATION_TYPE, 300006, all, readOnly, "Kind of lookup table the design implements.")
        .publish(choice("LUT Implementation Type", tables::LookupTableImplementations, 1, 1)),
    row(FG_LUT_IN_BITS, 300007, all, readOnly, "Number of input bits of the lookup table.")
        .publish(uintValue("LUT In Bits", 0, 0, 0, 1, 1, "bit")),
    row(FG_LUT_OUT_BITS, 300008, all, readOnly, "Number of output bits of the lookup table.")
        .publish(uintValue("LUT Out Bits", 0, 0, 0, 1, 1, "bit")),
    row(FG_LUT_VALUE_RED, 300009, mosaic | color, lutField, "Entries of the lookup table of the red component.", lutRead)
        .notSaved()
        .publish(uintArray("Red LUT Values", lutElements, 0, lutMaximum, 1, 7, 1))
        .notWrittenAtStartup(),
    row(FG_LUT_VALUE_GREEN, 300010, mosaic | color, lutField, "Entries of the lookup table of the green component.", lutRead)
        .notSaved()
        .publish(uintArray("Green LUT Values", lutElements, 0, lutMaximum, 1, 7, 1))
        .notWrittenAtStartup(),
    row(FG_LUT_VALUE_BLUE, 300011, mosaic | color, lutField, "Entries of the lookup table of the blue component.", lutRead)
        .notSaved()
        .publish(uintArray("Blue LUT Values", lutElements, 0, lutMaximum, 1, 7, 1))
        .notWrittenAtStartup(),
    row(FG_LUT_VALUE, 300001, mono, lutField, "Entries of the lookup table.", lutRead)
        .notSaved()
        .publish(uintArray("LUT Values", lutElements, 0, lutMaximum, 1, 7, 1))
        .notWrittenAtStartup(),
    // The lookup-table file and the processing values are only cached by a
    // load; they take effect when the lookup-table type is applied.
    row(FG_LUT_CUSTOM_FILE, 300000, all, text,
        "Lookup-table file loaded when the lookup-table type is the user file.", textRead)
        .startText("").saved(cacheOnly)
        .publish(textValue("Load File", "*.lut", 7, 1))
        .notWrittenAtStartup()
        .perPortGetNames(),
    row(FG_LUT_SAVE_FILE, 110021, all, text, "Writes the current lookup table to the file of this name.", textRead)
        .startText("").notSaved()
        .publish(textValue("Save File", "*.lut", 7, 1))
        .notWrittenAtStartup()
        .perPortGetNames(),
    row(FG_PROCESSING_OFFSET, 300004, all, f64, "Offset the lookup-table processor adds to the pixel values.")
        .start(0.0).saved(cacheOnly)
        .publish(realValue("Offset", -1, 1, kContinuous, 7, 1))
        .notWrittenAtStartup(),
    row(FG_PROCESSING_GAIN, 300002, all, f64, "Gain the lookup-table processor applies to the pixel values.")
        .start(1.0).saved(cacheOnly)
        .publish(realValue("Gain", 0, gainMaximum, kContinuous, 7, 1))
        .notWrittenAtStartup(),
    row(FG_PROCESSING_GAMMA, 300003, all, f64, "Gamma correction the lookup-table processor applies to the pixel values.")
        .start(1.0).saved(cacheOnly)
        .publish(realValue("Gamma", -1000, 1000, kContinuous, 7, 1))
        .notWrittenAtStartup(),
    row(FG_PROCESSING_INVERT, 300005, all, i32, "When on, the lookup-table processor inverts the pixel values.")
        .start(0).saved(cacheOnly)
        .publish(choice("Invert", tables::OnOff, 7, 1))
        .notWrittenAtStartup(),
    row(FG_SCALINGFACTOR_GREEN, 13030, mosaic, f64, "Green gain of the Bayer white balancing.")
        .start(1.0).saved(applied)
        .publish(kGreenGain)
        .writtenAtStartup(),
    row(FG_SCALINGFACTOR_RED, 13000, mosaic, f64, "Red gain of the Bayer white balancing.")
        .start(1.0).saved(applied)
        .publish(kRedGain)
        .writtenAtStartup(),
    row(FG_SCALINGFACTOR_BLUE, 13010, mosaic, f64, "Blue gain of the Bayer white balancing.")
        .start(1.0).saved(applied)
        .publish(kBlueGain)
        .writtenAtStartup(),
    row(FG_SCALINGFACTOR_RED, 13000, frameColor, f64, kRedGainRgb)
        .start(1.0).saved(applied)
        .publish(kRedGain)
        .writtenAtStartup(),
    row(FG_SCALINGFACTOR_BLUE, 13010, frameColor, f64, kBlueGainRgb)
        .start(1.0).saved(applied)
        .publish(kBlueGain)
        .writtenAtStartup(),
    row(FG_SCALINGFACTOR_GREEN, 13030, frameColor, f64, kGreenGainRgb)
        .start(1.0).saved(applied)
        .publish(kGreenGain)
        .writtenAtStartup(),

    // Area trigger. Mode and state are applied at their turn in a load
    // without being cached first.
    row(FG_AREATRIGGERMODE, 300200, frame, i32,
        "Trigger mode of the camera: pulses from the frequency generator, from an external input or from software.")
        .start(1).saved(appliedOnly)
        .publish(choice("Area Trigger Mode", TableRole::areaTriggerModes, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERSTATE, 300201, frame, i32, "State of the trigger system: active, asynchronous stop or synchronous stop.")
        .start(2).saved(appliedOnly)
        .publish(choice("Trigger State", tables::TriggerStates, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGER_FRAMESPERSECOND, 90, frame, f64,
        "Frequency of the generated trigger pulses in Hz; in the external modes the highest accepted input frequency.",
        getterRead)
        .start(8.0).saved(applied)
        .publish(realValue("Frames/Sec", 0.0291038304567337, 12500000, kContinuous, 7, 2, "Hz"))
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGER_EXCEEDED_PERIOD_LIMITS, 300202, frame, readOnly,
        "Tells whether input trigger pulses came faster than the trigger system can forward them.")
        .publish(choice("Trigger Exceeded Period Limits", tables::YesNo, 1, 1))
        .perPortGetNames(),
    row(FG_TRIGGER_EXCEEDED_PERIOD_LIMITS_CLEAR, 300203, frame, i32, "Clears the exceeded period limits flag.")
        .start(1).notSaved()
        .publish(choice("Clear Exceeded Period Limits Register", tables::Apply, 7, 1))
        .notWrittenAtStartup(),
    row(FG_TRIGGERIN_DEBOUNCE, 300204, frame, f64, "Debounce time of the trigger inputs in microseconds.", getterRead)
        .start(1.0).saved(applied)
        .publish(realValue("Input Debounce", 0.048, 1.512, 0.024, 7, 1, kMicroseconds))
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_GPI, 140100, frame, readOnly, "Current levels of the trigger inputs, one bit per input.")
        .publish(uintValue("Digital Input at GPI", 0, 255, 1, 1, 1))
        .perPortGetNames(),
    row(FG_FRONT_GPI, 200382, frame, readOnly, "Current levels of the front trigger inputs, one bit per input.")
        .publish(uintValue("Digital Input at Front GPI", 0, 15, 1, 1, 1))
        .perPortGetNames(),
    row(FG_TRIGGERIN_SRC, 8110, frame, i32, "Input that delivers the external trigger pulses.")
        .start(0).saved(applied)
        .publish(choice("Source", tables::TriggerInSource8Plus4, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERIN_POLARITY, 8116, frame, i32, "Active level of the external trigger input.")
        .start(0).saved(applied)
        .publish(choice("Polarity", tables::TriggerPolarity, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERIN_DOWNSCALE, 300205, frame, u32, "Only one external trigger pulse out of this many is used.")
        .start(1).saved(applied)
        .publish(uintValue("Input Downscale", 1, 2147483647, 1, 7, 2))
        .writtenAtStartup(),
    row(FG_TRIGGERIN_DOWNSCALE_PHASE, 300206, frame, u32,
        "Position, within each downscale period, of the external trigger pulse that is used.")
        .start(0).saved(applied)
        .publish(uintValue("Downscale Phase", 0, int64_t{4294967294}, 1, 7, 2))
        .writtenAtStartup(),
    row(FG_SENDSOFTWARETRIGGER, 8800, frame, u32, "Add pulses to trigger queue.")
        .start(1).notSaved()
        .publish(uintValue("Send Pulses", 1, 1, 1, 7, 2, "pulses"))
        .maximumSetBySetter(frame, "the maximum follows the trigger queue: 2040 pulses with the queue on, 1 "
                            "without; published at start is 1")
        .notWrittenAtStartup(),
    row(FG_SOFTWARETRIGGER_IS_BUSY, 110075, frame, readOnly, "Tells whether software trigger pulses are still being processed.")
        .publish(choice("Software Trigger Busy", tables::BusyFlag, 1, 1))
        .perPortGetNames(),
    row(FG_SOFTWARETRIGGER_QUEUE_FILLLEVEL, 8802, frame, readOnly,
        "Number of software trigger pulses waiting in the trigger queue.")
        .publish(uintValue("Software Trigger Queue Filllevel", 0, 2040, 1, 1, 2, "pulses"))
        .perPortGetNames(),
    row(FG_TRIGGERIN_STATS_SOURCE, 200398, frame, i32, "Input whose pulses the trigger input statistics measure.")
        .start(0).saved(applied)
        .publish(choice("Statistics Source", tables::TriggerInSource8Plus4, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERIN_STATS_POLARITY, 200399, frame, i32, "Active level of the input the trigger input statistics measure.")
        .start(0).saved(applied)
        .publish(choice("Statistics Polarity", tables::TriggerPolarity, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERIN_STATS_PULSECOUNT, 300207, frame, readOnly, "Number of pulses counted on the measured input.")
        .publish(uintValue("Input Pulses", 0, 65535, 1, 1, 1, "pulses"))
        .perPortGetNames(),
    row(FG_TRIGGERIN_STATS_PULSECOUNT_CLEAR, 300208, frame, i32, "Resets the pulse counter of the trigger input statistics.")
        .start(1).notSaved()
        .publish(choice("Clear Pulse Count", tables::Apply, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERIN_STATS_FREQUENCY, 300209, frame, readOnly, "Frequency of the pulses on the measured input in Hz.")
        .publish(realValue("Current Frequency", 0, 125000000, kContinuous, 1, 1, "Hz"))
        .perPortGetNames(),
    row(FG_TRIGGERIN_STATS_MINFREQUENCY, 300210, frame, readOnly,
        "Lowest pulse frequency measured since the last clear, in Hz.")
        .publish(realValue("Minimum Frequency", 0, 125000000, kContinuous, 1, 1, "Hz"))
        .perPortGetNames(),
    row(FG_TRIGGERIN_STATS_MAXFREQUENCY, 300211, frame, readOnly,
        "Highest pulse frequency measured since the last clear, in Hz.")
        .publish(realValue("Maximum Frequency", 0, 125000000, kContinuous, 1, 1, "Hz"))
        .perPortGetNames(),
    row(FG_TRIGGERIN_STATS_MINMAXFREQUENCY_CLEAR, 300212, frame, i32, "Resets the lowest and highest measured frequency.")
        .start(1).notSaved()
        .publish(choice("Clear MinMax Frequency", tables::Apply, 7, 1))
        .notWrittenAtStartup(),
    row(FG_TRIGGER_MULTIPLY_PULSES, 300213, frame, u32, "Number of trigger pulses generated for each input pulse.")
        .start(1).saved(applied)
        .publish(uintValue("Upscale Trigger Pulses", 1, 65535, 1, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERQUEUE_MODE, 300214, frame, i32,
        "When on, trigger pulses that come too fast are queued and sent later instead of being dropped.")
        .start(0).saved(applied)
        .publish(choice("Queue Mode", tables::OnOff, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERQUEUE_FILLLEVEL, 300215, frame, readOnly, "Number of trigger pulses waiting in the trigger queue.")
        .publish(uintValue("Filllevel", 0, 2040, 1, 1, 1, "pulses"))
        .perPortGetNames(),
    row(FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_ON_THRESHOLD, 300240, frame, u32,
        "Trigger queue fill level at which the fill-level-on event is raised.")
        .start(2047).saved(applied)
        .publish(uintValue("Queue Fill Level Event On Threshold", 2, 2047, 1, 7, 1, "pulses"))
        .writtenAtStartup(),
    row(FG_TRIGGER_QUEUE_FILLLEVEL_EVENT_OFF_THRESHOLD, 300241, frame, u32,
        "Trigger queue fill level at which the fill-level-off event is raised.")
        .start(2).saved(applied)
        .publish(uintValue("Queue Fill Level Event Off Threshold", 2, 2047, 1, 7, 1, "pulses"))
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE, 300216, frame, u32,
        "Pulse form generator 0 uses one trigger pulse out of this many.")
        .start(1).saved(applied)
        .publish(kGeneratorDownscale)
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN0_DOWNSCALE_PHASE, 300217, frame, u32,
        "Which trigger pulse of each downscale period pulse form generator 0 uses.")
        .start(0).saved(applied)
        .publish(kGeneratorPhase)
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN0_DELAY, 300218, frame, f64,
        "Delay of the output pulse of pulse form generator 0 in microseconds.", getterRead)
        .start(0.0).saved(applied)
        .publish(kGeneratorDelay)
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGER_PULSEFORMGEN0_WIDTH, 300219, frame, f64,
        "Width of the output pulse of pulse form generator 0 in microseconds.", getterRead)
        .start(4.0).saved(applied)
        .publish(kGeneratorWidth)
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE, 300220, frame, u32,
        "Pulse form generator 1 uses one trigger pulse out of this many.")
        .start(1).saved(applied)
        .publish(kGeneratorDownscale)
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN1_DOWNSCALE_PHASE, 300221, frame, u32,
        "Which trigger pulse of each downscale period pulse form generator 1 uses.")
        .start(0).saved(applied)
        .publish(kGeneratorPhase)
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN1_DELAY, 300222, frame, f64,
        "Delay of the output pulse of pulse form generator 1 in microseconds.", getterRead)
        .start(0.0).saved(applied)
        .publish(kGeneratorDelay)
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGER_PULSEFORMGEN1_WIDTH, 300223, frame, f64,
        "Width of the output pulse of pulse form generator 1 in microseconds.", getterRead)
        .start(4.0).saved(applied)
        .publish(kGeneratorWidth)
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE, 300224, frame, u32,
        "Pulse form generator 2 uses one trigger pulse out of this many.")
        .start(1).saved(applied)
        .publish(kGeneratorDownscale)
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN2_DOWNSCALE_PHASE, 300225, frame, u32,
        "Which trigger pulse of each downscale period pulse form generator 2 uses.")
        .start(0).saved(applied)
        .publish(kGeneratorPhase)
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN2_DELAY, 300226, frame, f64,
        "Delay of the output pulse of pulse form generator 2 in microseconds.", getterRead)
        .start(0.0).saved(applied)
        .publish(kGeneratorDelay)
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGER_PULSEFORMGEN2_WIDTH, 300227, frame, f64,
        "Width of the output pulse of pulse form generator 2 in microseconds.", getterRead)
        .start(4.0).saved(applied)
        .publish(kGeneratorWidth)
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE, 300228, frame, u32,
        "Pulse form generator 3 uses one trigger pulse out of this many.")
        .start(1).saved(applied)
        .publish(kGeneratorDownscale)
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN3_DOWNSCALE_PHASE, 300229, frame, u32,
        "Which trigger pulse of each downscale period pulse form generator 3 uses.")
        .start(0).saved(applied)
        .publish(kGeneratorPhase)
        .writtenAtStartup(),
    row(FG_TRIGGER_PULSEFORMGEN3_DELAY, 300230, frame, f64,
        "Delay of the output pulse of pulse form generator 3 in microseconds.", getterRead)
        .start(0.0).saved(applied)
        .publish(kGeneratorDelay)
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGER_PULSEFORMGEN3_WIDTH, 300231, frame, f64,
        "Width of the output pulse of pulse form generator 3 in microseconds.", getterRead)
        .start(4.0).saved(applied)
        .publish(kGeneratorWidth)
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_TRIGGERCAMERA_OUT_SELECT, 200338, frame, i32, kSelectOutputSource)
        .start(0).saved(applied)
        .publish(choice("Camera Trigger Out Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_GPO0, 200330, frame, i32, kSelectOutputSource)
        .start(4).saved(applied)
        .publish(choice("Camera GPO0 Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_GPO1, 200331, frame, i32, kSelectOutputSource)
        .start(4).saved(applied)
        .publish(choice("Camera GPO1 Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_GPO2, 200332, frame, i32, kSelectOutputSource)
        .start(4).saved(applied)
        .publish(choice("Camera GPO2 Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_GPO3, 200333, frame, i32, kSelectOutputSource)
        .start(4).saved(applied)
        .publish(choice("Camera GPO3 Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_GPO4, 200334, frame, i32, kSelectOutputSource)
        .start(4).saved(applied)
        .publish(choice("Camera GPO4 Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_GPO5, 200335, frame, i32, kSelectOutputSource)
        .start(4).saved(applied)
        .publish(choice("Camera GPO5 Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_GPO6, 200336, frame, i32, kSelectOutputSource)
        .start(4).saved(applied)
        .publish(choice("Camera GPO6 Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_GPO7, 200337, frame, i32, kSelectOutputSource)
        .start(4).saved(applied)
        .publish(choice("Camera GPO7 Mapping", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_GPO_0, 200384, frame, i32, kSelectGpoSource, routingRead)
        .start(60).saved(applied)
        .publish(choice("Output GPO 0", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_GPO_1, 200385, frame, i32, kSelectGpoSource, routingRead)
        .start(61).saved(applied)
        .publish(choice("Output GPO 1", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_GPO_2, 200386, frame, i32, kSelectGpoSource, routingRead)
        .start(5).saved(applied)
        .publish(choice("Output GPO 2", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_GPO_3, 200387, frame, i32, kSelectGpoSource, routingRead)
        .start(5).saved(applied)
        .publish(choice("Output GPO 3", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_GPO_4, 200388, frame, i32, kSelectGpoSource, routingRead)
        .start(6, twin).start(5, solo).saved(applied)
        .publish(choice("Output GPO 4 (not available on Glintway)", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_GPO_5, 200389, frame, i32, kSelectGpoSource, routingRead)
        .start(7, twin).start(5, solo).saved(applied)
        .publish(choice("Output GPO 5 (not available on Glintway)", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_GPO_6, 200390, frame, i32, kSelectGpoSource, routingRead)
        .start(5).saved(applied)
        .publish(choice("Output GPO 6 (not available on Glintway)", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_GPO_7, 200391, frame, i32, kSelectGpoSource, routingRead)
        .start(5).saved(applied)
        .publish(choice("Output GPO 7 (not available on Glintway)", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_FRONT_GPO_0, 200392, frame, i32, kSelectFrontGpoSource, routingRead)
        .start(60).saved(applied)
        .publish(choice("Output Front GPO 0", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_SELECT_FRONT_GPO_1, 200393, frame, i32, kSelectFrontGpoSource, routingRead)
        .start(64, twin).start(61, solo).saved(applied)
        .publish(choice("Output Front GPO 1", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_STATS_SOURCE, 300236, frame, i32,
        "Pulse form generator whose output pulses the trigger output statistics count.")
        .start(0).saved(applied)
        .publish(choice("Source", tables::TriggerOutStatsSources_Gen4, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_STATS_PULSECOUNT, 300237, frame, readOnly, "Number of output pulses counted.")
        .publish(uintValue("Pulse Count", 0, 65535, 1, 1, 1, "pulses"))
        .perPortGetNames(),
    row(FG_TRIGGEROUT_STATS_PULSECOUNT_CLEAR, 300238, frame, i32, "Resets the output pulse counter.")
        .start(1).notSaved()
        .publish(choice("Clear pulse counter", tables::Apply, 7, 1))
        .notWrittenAtStartup(),
    row(FG_MISSING_CAMERA_FRAME_RESPONSE, 300248, frame, readOnly,
        "Tells whether the camera left a trigger pulse without an image.")
        .publish(choice("Missing Camera Frame Response", tables::YesNo, 1, 1))
        .perPortGetNames(),
    row(FG_MISSING_CAMERA_FRAME_RESPONSE_CLEAR, 300249, frame, i32, "Clears the missing camera frame flag.")
        .start(1).notSaved()
        .publish(choice("Clear Frame Response Register", tables::Apply, 7, 1))
        .notWrittenAtStartup(),
    row(FG_TRIGGER_OUTPUT_EVENT_SELECT, 300242, frame, i32,
        "Pulse form generator whose output pulses raise the trigger output event.")
        .start(0).saved(applied)
        .publish(choice("Output Event Select", tables::TriggerOutStatsSources_Gen4, 7, 1))
        .writtenAtStartup(),

    // Line-scan trigger, encoder and I/O. The measurements are saved for the
    // reader's information only.
    row(FG_LINETRIGGERMODE, 8102, scan, i32,
        "Line trigger mode: lines started by the grabber or by an external input, free running or gated by "
        "the image trigger.")
        .start(1).saved(applied)
        .publish(choice("Line Trigger Mode", tables::LineTriggerModes, 3, 1))
        .writtenAtStartup(),
    row(FG_EXSYNCON, 8300, scan, i32, "Switches the ExSync signal to the camera on or off.")
        .start(1).saved(applied)
        .publish(choice("Exsync Enable", tables::OnOff, 7, 1))
        .writtenAtStartup(),
    row(FG_LINETRIGGERINSRC, 8112, scan, i32,
        "Input that delivers the external line trigger; with the shaft encoder on, its first track.")
        .start(1).saved(applied)
        .publish(choice("Source A", tables::TriggerInSource8Plus4, 7, 1))
        .writtenAtStartup(),
    row(FG_LINETRIGGERINPOLARITY, 8115, scan, i32, "Active level of the line trigger input.")
        .start(0).saved(applied)
        .publish(choice("Input Polarity", tables::HighOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_LINETRIGGERDEBOUNCING, 110063, scan, f64, "Debounce time of the line trigger input in microseconds.")
        .start(0.112).saved(applied)
        .publish(realValue("Debouncing Time", 0.008, 30, 0.008, 7, 1, kMicroseconds))
        .writtenAtStartup(),
    row(FG_LINE_DOWNSCALE, 24040, scan, u32, "Only one line trigger pulse out of this many starts a line.")
        .start(1).saved(applied)
        .publish(uintValue("Downscale", 1, 255, 1, 3, 1, "pulses"))
        .writtenAtStartup(),
    row(FG_LINE_DOWNSCALEINIT, 24050, scan, u32,
        "Position, within each line downscale period, of the pulse that starts a line.")
        .start(1).saved(applied)
        .publish(uintValue("Phase", 1, 255, 1, 3, 1, "pulses"))
        .writtenAtStartup(),
    row(FG_SHAFTENCODERON, 9110, scan, i32, "Switches the shaft encoder evaluation of the line trigger inputs on or off.")
        .start(0).saved(applied)
        .publish(choice("Enable", tables::OnOff, 7, 1))
        .writtenAtStartup(),
    row(FG_SHAFTENCODERMODE, 110065, scan, i32, "Filter of the shaft encoder: one, two or four line pulses per encoder period.")
        .start(1).saved(applied)
        .publish(choice("Shaft Encoder Mode", tables::ShaftEncoderMode, 7, 1))
        .writtenAtStartup(),
    row(FG_SHAFTENCODERINSRC, 9100, scan, i32, "Input that delivers the second track of the shaft encoder.")
        .start(2).saved(applied)
        .publish(choice("Source B", tables::TriggerInSource8Plus4, 7, 1))
        .writtenAtStartup(),
    row(FG_SHAFTENCODERLEADING, 9120, scan, i32, "Encoder track that leads when the encoder moves forward.")
        .start(0).saved(applied)
        .publish(choice("Leading Signal", tables::ShaftEncoderLeadSource, 7, 1))
        .writtenAtStartup(),
    row(FG_SHAFTENCODER_COMPENSATION_ENABLE, 200370, scan, i32,
        "When on, encoder steps backwards are counted and as many forward steps are skipped.")
        .start(1).saved(applied)
        .publish(choice("Compensation Enable", tables::OnOff, 7, 1))
        .writtenAtStartup(),
    row(FG_SHAFTENCODER_COMPENSATION_COUNT, 200371, scan, u32,
        "Number of backward encoder steps that are still to be compensated.", getterRead)
        .start(0).saved(applied)
        .publish(uintValue("Compensation Count", 0, 1048575, 1, 7, 1, "pulses"))
        .writtenAtStartup()
        .perPortGetNames(),
    row(FG_LINEPERIODE, 96, scan, f64, "Period of the lines the grabber generates, in microseconds.")
        .start(200.0).saved(applied)
        .publish(realValue("Period", 0.512, 2097.144, 0.008, 7, 1, kMicroseconds))
        .writtenAtStartup(),
    row(FG_LINEEXPOSURE, 10030, scan, f64, "Width of the ExSync pulse, the exposure time of a line, in microseconds.")
        .start(19.0).saved(applied)
        .publish(realValue("Exposure Time", 0.512, 1048.0, 0.008, 7, 2, kMicroseconds))
        .maximumSetBySetter(scan, "the line trigger mode and the line period bound the exposure; the setters "
                            "republish it", 1048.568)
        .writtenAtStartup()
        .perPortRangeNames(),
    row(FG_EXSYNCPOLARITY, 8420, scan, i32, "Active level of the ExSync signal.")
        .start(1).saved(applied)
        .publish(choice("Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_LINETRIGGERDELAY, 8900, scan, f64, "Delay of the ExSync2 signal after the ExSync signal in microseconds.")
        .start(0.0).saved(applied)
        .publish(realValue("Delay->Exsync", 0.0, 1048.568, 0.008, 7, 2, kMicroseconds))
        .maximumSetBySetter(scan, "the delay may reach the line period; the setters republish it", 2097.144)
        .writtenAtStartup()
        .perPortRangeNames(),
    row(FG_IMGTRIGGERMODE, 8104, scan, i32,
        "Image trigger mode: free run, one or several images per external trigger, or images gated by the "
        "trigger input.")
        .start(0).saved(applied)
        .publish(choice("Mode", tables::ImageTriggerModesWithMultiBuffer, 3, 1))
        .writtenAtStartup(),
    row(FG_IMGTRIGGERON, 8106, scan, i32, "Switches the image trigger on or off.")
        .start(1).saved(applied)
        .publish(choice("Image Trigger Enable", tables::OnOff, 7, 1))
        .writtenAtStartup(),
    row(FG_FLASHON, 8600, scan, i32, "Switches the flash signal on or off.")
        .start(1).saved(applied)
        .publish(choice("Flash Enable", tables::OnOff, 7, 1))
        .writtenAtStartup(),
    row(FG_IMGTRIGGER_ASYNC_HEIGHT, 110067, scan, u32, "Largest number of lines of an image in the gated image trigger modes.")
        .start(1024).saved(applied)
        .publish(uintValue("Async Image Trigger Height", 1, 16777216, 1, 3, 1, "lines"))
        .writtenAtStartup(),
    row(FG_IMGTRIGGER_IS_BUSY, 110066, scan, readOnly, "Tells whether an image trigger is still being processed.")
        .publish(choice("Image Trigger is Busy", tables::BusyFlag, 1, 1))
        .perPortGetNames(),
    row(FG_IMGTRIGGERINSRC, 8113, scan, i32, "Input that delivers the image trigger, or the software trigger.")
        .start(0).saved(applied)
        .publish(choice("Source", tables::TriggerInSource8Plus4Software, 7, 1))
        .writtenAtStartup(),
    row(FG_IMGTRIGGERINPOLARITY, 8116, scan, i32, "Active level of the image trigger input.")
        .start(0).saved(applied)
        .publish(choice("Polarity", tables::HighOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_IMGTRIGGERGATEDELAY, 8118, scan, u32, "Number of lines the image start is delayed after the image trigger.")
        .start(0).saved(applied)
        .publish(uintValue("Gate Delay", 0, 65535, 1, 3, 1, "lines"))
        .writtenAtStartup(),
    row(FG_IMGTRIGGERDEBOUNCING, 110064, scan, f64, "Debounce time of the image trigger input in microseconds.")
        .start(0.112).saved(applied)
        .publish(realValue("Debouncing Time", 0.008, 30, 0.008, 7, 1, kMicroseconds))
        .writtenAtStartup(),
    row(FG_FLASH_POLARITY, 24060, scan, i32, "Active level of the flash signal.")
        .start(1).saved(applied)
        .publish(choice("Flash Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_STROBEPULSEDELAY, 8700, scan, u32, "Delay of the flash signal in lines.")
        .start(0).saved(applied)
        .publish(uintValue("Flash Delay->Image Trigger", 0, 65535, 1, 3, 1, "lines"))
        .writtenAtStartup(),
    row(FG_SENDSOFTWARETRIGGER, 8800, scan, i32,
        "Generates a software trigger pulse when applied (=1). Setting this parameter to 1 will generate a software "
        "trigger. This is only relevant if the TriggerMode is set to an external trigger mode and Image Trigger "
        "Source is set to SoftwareTrigger.")
        .start(1).notSaved()
        .publish(choice("Software Trigger Pulse", tables::Apply, 7, 1))
        .notWrittenAtStartup(),
    row(FG_SETSOFTWARETRIGGER, 8801, scan, i32, "Level of the software trigger signal; sets and holds the software gate.")
        .start(0).saved(applied)
        .publish(choice("Software Trigger State", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_SOURCE, 200338, scan, i32, "Signal sent to the camera as its trigger.")
        .startOnPort(0, 2000).startOnPort(1, 2010).saved(applied)
        .publish(choice("Camera Trigger Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGERCAMERA_POLARITY, 200354, scan, i32, "Polarity of the trigger signal sent to the camera.")
        .start(1).saved(applied)
        .publish(choice("Camera Trigger Output Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_0_SOURCE, 200384, scan, i32, "Signal driven on GPO 0.", routingRead)
        .start(2002).saved(applied)
        .publish(choice("GPO 0" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_0_POLARITY, 200410, scan, i32, "Polarity of the signal driven on GPO 0.", routingRead)
        .start(1).saved(applied)
        .publish(choice("GPO 0" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_1_SOURCE, 200385, scan, i32, "Signal driven on GPO 1.", routingRead)
        .start(2001).saved(applied)
        .publish(choice("GPO 1" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_1_POLARITY, 200411, scan, i32, "Polarity of the signal driven on GPO 1.", routingRead)
        .start(1).saved(applied)
        .publish(choice("GPO 1" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_2_SOURCE, 200386, scan, i32, "Signal driven on GPO 2.", routingRead)
        .start(2000).saved(applied)
        .publish(choice("GPO 2" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_2_POLARITY, 200412, scan, i32, "Polarity of the signal driven on GPO 2.", routingRead)
        .start(1).saved(applied)
        .publish(choice("GPO 2" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_3_SOURCE, 200387, scan, i32, "Signal driven on GPO 3.", routingRead)
        .start(5).saved(applied)
        .publish(choice("GPO 3" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_3_POLARITY, 200413, scan, i32, "Polarity of the signal driven on GPO 3.", routingRead)
        .start(1).saved(applied)
        .publish(choice("GPO 3" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_4_SOURCE, 200388, scan, i32, "Signal driven on GPO 4.", routingRead)
        .start(2012, twin).start(5, solo).saved(applied)
        .publish(choice("GPO 4" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_4_POLARITY, 200414, scan, i32, "Polarity of the signal driven on GPO 4.", routingRead)
        .start(1).saved(applied)
        .publish(choice("GPO 4" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_5_SOURCE, 200389, scan, i32, "Signal driven on GPO 5.", routingRead)
        .start(2011, twin).start(5, solo).saved(applied)
        .publish(choice("GPO 5" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_5_POLARITY, 200415, scan, i32, "Polarity of the signal driven on GPO 5.", routingRead)
        .start(1).saved(applied)
        .publish(choice("GPO 5" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_6_SOURCE, 200390, scan, i32, "Signal driven on GPO 6.", routingRead)
        .start(2010, twin).start(5, solo).saved(applied)
        .publish(choice("GPO 6" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_6_POLARITY, 200416, scan, i32, "Polarity of the signal driven on GPO 6.", routingRead)
        .start(1).saved(applied)
        .publish(choice("GPO 6" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_7_SOURCE, 200391, scan, i32, "Signal driven on GPO 7.", routingRead)
        .start(5).saved(applied)
        .publish(choice("GPO 7" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_GPO_7_POLARITY, 200417, scan, i32, "Polarity of the signal driven on GPO 7.", routingRead)
        .start(1).saved(applied)
        .publish(choice("GPO 7" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_FRONT_GPO_0_SOURCE, 200392, scan, i32, "Signal driven on front GPO 0.", routingRead)
        .start(2002).saved(applied)
        .publish(choice("Front GPO 0" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_FRONT_GPO_0_POLARITY, 200418, scan, i32, "Polarity of the signal driven on front GPO 0.", routingRead)
        .start(1).saved(applied)
        .publish(choice("Front GPO 0" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_FRONT_GPO_1_SOURCE, 200393, scan, i32, "Signal driven on front GPO 1.", routingRead)
        .start(2001).saved(applied)
        .publish(choice("Front GPO 1" " Source", kSignals, 7, 1))
        .writtenAtStartup(),
    row(FG_TRIGGEROUT_FRONT_GPO_1_POLARITY, 200419, scan, i32, "Polarity of the signal driven on front GPO 1.", routingRead)
        .start(1).saved(applied)
        .publish(choice("Front GPO 1" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_DIGIO_OUTPUT, 14020, scan, i32,
        "Levels of GPO 3 and GPO 7 while both are driven to a constant level (bit 0: GPO 3, bit 1: GPO 7); "
        "-1 otherwise.", getterRead)
        .start(3).saved(applied)
        .publish(intValue("Legacy Digital Output", -1, 3, 1, 7, 1))
        .writtenAtStartup(),
    row(FG_DIGIO_INPUT, 14010, scan, readOnly, "Current levels of the trigger inputs, one bit per input.")
        .saved(savedOnly, integer)
        .publish(uintValue("Digital Input", 0, 4095, 1, 1, 1))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_0_SOURCE, 200420, scan, i32, "Signal measured by signal analyzer 0.", routingRead)
        .start(2000).saved(applied)
        .publish(choice("Signal Analyzer " "0" " Source", kAnalyzer, 7, 1))
        .writtenAtStartup(),
    row(FG_SIGNAL_ANALYZER_0_POLARITY, 200421, scan, i32, "Polarity of the signal measured by signal analyzer 0.", routingRead)
        .start(1).saved(applied)
        .publish(choice("Signal Analyzer " "0" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_SIGNAL_ANALYZER_0_PERIOD_CURRENT, 200422, scan, readOnly, "Last period measured by signal analyzer 0.")
        .saved(savedOnly, real)
        .publish(realValue("Signal Analyzer 0 Current Period", 0.008, 34359738.36, 0.008, 1, 1, kMicroseconds))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_0_PERIOD_MAX, 200423, scan, readOnly,
        "Longest period measured by signal analyzer 0 since the last clear.")
        .saved(savedOnly, real)
        .publish(realValue("Signal Analyzer 0 Max Period", 0.008, 34359738.36, 0.008, 1, 1, kMicroseconds))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_0_PERIOD_MIN, 200424, scan, readOnly,
        "Shortest period measured by signal analyzer 0 since the last clear.")
        .saved(savedOnly, real)
        .publish(realValue("Signal Analyzer 0 Min Period", 0.008, 34359738.36, 0.008, 1, 1, kMicroseconds))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_0_PULSE_COUNT, 200425, scan, readOnly,
        "Number of pulses counted by signal analyzer 0 since the last clear.")
        .saved(savedOnly, integer)
        .publish(uintValue("Signal Analyzer 0 Pulse Count", 0, int64_t{4294967295}, 1, 1, 1, "pulses"))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_1_SOURCE, 200430, scan, i32, "Signal measured by signal analyzer 1.", routingRead)
        .start(2100).saved(applied)
        .publish(choice("Signal Analyzer " "1" " Source", kAnalyzer, 7, 1))
        .writtenAtStartup(),
    row(FG_SIGNAL_ANALYZER_1_POLARITY, 200431, scan, i32, "Polarity of the signal measured by signal analyzer 1.", routingRead)
        .start(1).saved(applied)
        .publish(choice("Signal Analyzer " "1" " Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_SIGNAL_ANALYZER_1_PERIOD_CURRENT, 200432, scan, readOnly, "Last period measured by signal analyzer 1.")
        .saved(savedOnly, real)
        .publish(realValue("Signal Analyzer 1 Current Period", 0.008, 34359738.36, 0.008, 1, 1, kMicroseconds))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_1_PERIOD_MAX, 200433, scan, readOnly,
        "Longest period measured by signal analyzer 1 since the last clear.")
        .saved(savedOnly, real)
        .publish(realValue("Signal Analyzer 1 Max Period", 0.008, 34359738.36, 0.008, 1, 1, kMicroseconds))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_1_PERIOD_MIN, 200434, scan, readOnly,
        "Shortest period measured by signal analyzer 1 since the last clear.")
        .saved(savedOnly, real)
        .publish(realValue("Signal Analyzer 1 Min Period", 0.008, 34359738.36, 0.008, 1, 1, kMicroseconds))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_1_PULSE_COUNT, 200435, scan, readOnly,
        "Number of pulses counted by signal analyzer 1 since the last clear.")
        .saved(savedOnly, integer)
        .publish(uintValue("Signal Analyzer 1 Pulse Count", 0, int64_t{4294967295}, 1, 1, 1, "pulses"))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_PULSE_COUNT_DIFFERENCE, 200439, scan, readOnly,
        "Difference between the pulse counts of signal analyzer 0 and signal analyzer 1.")
        .saved(savedOnly, int64)
        .publish(int64Value("Signal Analyzer Pulse Count Difference", int64_t{-4294967296}, int64_t{4294967295}, 1, 1,
            1, "pulses"))
        .perPortGetNames(),
    row(FG_SIGNAL_ANALYZER_CLEAR, 200438, scan, i32, "Resets the measurements of both signal analyzers.")
        .start(1).saved(applied)
        .publish(choice("Signal Analyzer Clear", tables::Apply, 7, 1))
        .writtenAtStartup(),
    row(FG_CUSTOM_SIGNAL_EVENT_0_SOURCE, 200440, scan, i32, "Signal whose edges raise custom signal event 0.", routingRead)
        .start(2000).saved(applied)
        .publish(choice("Custom Signal Event 0 Source", kAnalyzer, 7, 1))
        .writtenAtStartup(),
    row(FG_CUSTOM_SIGNAL_EVENT_0_POLARITY, 200441, scan, i32,
        "Edge of the signal that raises custom signal event 0.", routingRead)
        .start(1).saved(applied)
        .publish(choice("Custom Signal Event 0 Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
    row(FG_CUSTOM_SIGNAL_EVENT_1_SOURCE, 200442, scan, i32, "Signal whose edges raise custom signal event 1.", routingRead)
        .start(2002).saved(applied)
        .publish(choice("Custom Signal Event 1 Source", kAnalyzer, 7, 1))
        .writtenAtStartup(),
    row(FG_CUSTOM_SIGNAL_EVENT_1_POLARITY, 200443, scan, i32,
        "Edge of the signal that raises custom signal event 1.", routingRead)
        .start(1).saved(applied)
        .publish(choice("Custom Signal Event 1 Polarity", tables::LowOnZero, 7, 1))
        .writtenAtStartup(),
};
// clang-format on
}  // namespace sdk_rows

using sdk_rows::kSdkRows;

}  // namespace kelo::applet::catalogue
