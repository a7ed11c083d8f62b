// The line trigger, shaft encoder and image trigger of the line-scan
// deliverables end to end through the test host: what each mode writes and
// which parameters it makes writable, the limits that follow the line
// period, the shared debounce prescaler, the image-trigger window and the
// region of interest that rewrites it, and a configuration round trip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "GeometryHost.h"
#include "TempDir.h"

namespace kelo::test {
namespace {

using enum SdkParam;
using ::testing::ElementsAreArray;

// The access word that a parameter carries while a mode makes it read-only. Some checks below also
// plant 3 as a marker value, which differs from this word and from kWritableWord.
constexpr int kReadOnlyWord = 1;
constexpr int kWritableWord = 7;

// Parameters whose access word follows the line trigger mode in every mode, whether or not the
// shaft encoder is on.
constexpr SdkParam kLineInputs[] = {FG_LINETRIGGERINSRC, FG_LINETRIGGERINPOLARITY, FG_LINETRIGGERDEBOUNCING,
                                    FG_LINE_DOWNSCALE, FG_LINE_DOWNSCALEINIT};
// Parameters whose access word follows the line trigger mode only while the shaft encoder is on;
// with the encoder off, a mode change leaves their access words as they were.
constexpr SdkParam kEncoderDependents[] = {FG_SHAFTENCODERMODE, FG_SHAFTENCODERINSRC, FG_SHAFTENCODERLEADING,
                                           FG_SHAFTENCODER_COMPENSATION_ENABLE, FG_SHAFTENCODER_COMPENSATION_COUNT};

// Gives -1 when the parameter has no record on that port, so a missing record fails the comparison
// instead of dereferencing null; -1 matches neither access word nor the planted 3.
int accessOf(GeometryHost& g, SdkParam p, unsigned port) {
    const RegisterInfo* r = g.record(p, port);
    return r != nullptr ? r->access : -1;
}

// Gives the published maximum of a double parameter, or -1 if it has no record; port 0 unless
// given.
double doubleMax(GeometryHost& g, SdkParam p, unsigned port = 0) {
    const RegisterInfo* r = g.record(p, port);
    return r != nullptr ? r->value.dbl.max : -1;
}

// ---------------------------------------------------------------- line trigger modes

// Each mode: its design value, and the access word it gives the line input,
// the encoder switch and, while the encoder is on, the encoder's own
// parameters. Both ports, each with its own design parameter and DMA index.
TEST(LineTriggerMode, DesignValueAndAccessWordsOfTheDependents) {
    struct Case {
        int32_t mode;
        const char* design;
        int word;
    };
    // Modes 2 and 5 make the dependents writable and modes 1 and 6 make them read-only; design
    // values "0" to "3" follow the order of the rows, not the mode numbers.
    const Case cases[] = {
        {1, "0", kReadOnlyWord}, {2, "1", kWritableWord}, {6, "2", kReadOnlyWord}, {5, "3", kWritableWord}};
    // Two ports, so each check below is repeated with port 0 and port 1 and their own design
    // names.
    GeometryHost g("twin_scan_mono");
    for (unsigned port : {0u, 1u}) {
        for (bool encoderOn : {false, true}) {
            // The encoder switch is writable only in an external mode.
            ASSERT_EQ(g.set(FG_LINETRIGGERMODE, 2, port), 0);
            // Set only after mode 2 is in force, because the switch is writable only in an
            // external mode.
            ASSERT_EQ(g.set(FG_SHAFTENCODERON, encoderOn ? 1 : 0, port), 0);
            // Each case starts from the previous case's mode, so the transitions 2 to 1, 1 to 2, 2
            // to 6 and 6 to 5 are also covered.
            for (const Case& c : cases) {
                SCOPED_TRACE("port " + std::to_string(port) + " encoder " + std::to_string(encoderOn) + " mode " +
                             std::to_string(c.mode));
                // Something the mode must overwrite, or leave alone.
                for (SdkParam p : kEncoderDependents)
                    const_cast<RegisterInfo*>(g.record(p, port))->access = 3;
                // Empties the log so that writes() afterwards holds only what this mode change
                // wrote.
                sim::host::clearAccessLog();
                ASSERT_EQ(g.set(FG_LINETRIGGERMODE, c.mode, port), 0);
                // Exactly one design write: the access words of the dependents change without any
                // design write of their own.
                EXPECT_THAT(GeometryHost::writes(),
                            ElementsAreArray({DesignWrite{"Trigger_Trigger_LineTriggerMode", c.design, port}}));
                EXPECT_EQ(g.get(FG_LINETRIGGERMODE, port), c.mode);
                for (SdkParam p : kLineInputs)
                    EXPECT_EQ(accessOf(g, p, port), c.word) << int(p);
                EXPECT_EQ(accessOf(g, FG_SHAFTENCODERON, port), c.word);
                // With the encoder off, each dependent must still hold the planted 3.
                for (SdkParam p : kEncoderDependents)
                    EXPECT_EQ(accessOf(g, p, port), encoderOn ? c.word : 3) << int(p);
            }
        }
    }
}

TEST(LineTriggerMode, RefusedModesChangeNothing) {
    GeometryHost g("solo_scan_color");
    ASSERT_EQ(g.set(FG_LINETRIGGERMODE, 2), 0);
    sim::host::clearAccessLog();
    // Only 1, 2, 5 and 6 are accepted, so each of these values is refused; -1 checks a negative
    // value.
    for (int32_t mode : {0, 3, 4, 7, -1}) {
        EXPECT_EQ(g.set(FG_LINETRIGGERMODE, mode), kErrValueRefused) << mode;
        EXPECT_EQ(g.get(FG_LINETRIGGERMODE), 2);
        // Mode 2's writable word stays, so a refusal changes no access word either.
        EXPECT_EQ(accessOf(g, FG_LINETRIGGERINSRC, 0), kWritableWord);
    }
    // Five refusals together left no design write.
    EXPECT_TRUE(GeometryHost::writes().empty());
}

// A refused write keeps the old mode while the access words follow the new
// one; the exposure limit stays that of the old mode.
TEST(LineTriggerMode, FailedDesignWriteRestoresOnlyTheMode) {
    GeometryHost g("solo_scan_mono");
    ASSERT_EQ(g.set(FG_LINETRIGGERMODE, 2), 0);
    // The failure is named with the design name's device and process prefix; port 0 of this
    // one-port deliverable is Process0.
    sim::host::injectFailure("Device1_Process0_Trigger_Trigger_LineTriggerMode", kErrInjected);
    EXPECT_EQ(g.set(FG_LINETRIGGERMODE, 1), kErrInjected);
    sim::host::clearFailures();
    EXPECT_EQ(g.get(FG_LINETRIGGERMODE), 2);
    EXPECT_EQ(accessOf(g, FG_LINETRIGGERINSRC, 0), kReadOnlyWord);
    // 1048.568 is the exposure maximum of an external mode (see the ExSync limits), so mode 2's
    // limit is still published.
    EXPECT_EQ(doubleMax(g, FG_LINEEXPOSURE), 1048.568);
}

// ---------------------------------------------------------------- ExSync limits

TEST(LineTiming, ExposureAndDelayLimitsFollowThePeriod) {
    GeometryHost g("twin_scan_color");
    const unsigned port = 1;
    // Mode 1 is grabber-controlled, so the exposure and delay maxima follow this port's line
    // period.
    ASSERT_EQ(g.set(FG_LINETRIGGERMODE, 1, port), 0);
    ASSERT_EQ(g.set(FG_LINEPERIODE, 100.0, port), 0);
    EXPECT_EQ(doubleMax(g, FG_LINEEXPOSURE, port), 100.0);
    EXPECT_EQ(doubleMax(g, FG_LINETRIGGERDELAY, port), 100.0);
    // Port 0 was never given a period, so it still publishes 200.
    EXPECT_EQ(doubleMax(g, FG_LINEEXPOSURE, 0), 200.0);  // the other port keeps its own

    // The exposure is refused 0.001 above the period of 100 and at 0.511, below the accepted
    // range.
    EXPECT_EQ(g.set(FG_LINEEXPOSURE, 100.001, port), kErrValueRefused);
    EXPECT_EQ(g.set(FG_LINEEXPOSURE, 0.511, port), kErrValueRefused);
    sim::host::clearAccessLog();
    EXPECT_EQ(g.set(FG_LINEEXPOSURE, 100.0, port), 0);
    // One design write of this port, carrying type 5 as every double write in this file does; the
    // integer writes below use 2.
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray({DesignWrite{"Trigger_Trigger_ExsyncExposure", "100", port, 5}}));
    EXPECT_EQ(g.set(FG_LINETRIGGERDELAY, 100.008, port), kErrValueRefused);
    // The delay is refused just outside 0 and the period.
    EXPECT_EQ(g.set(FG_LINETRIGGERDELAY, -0.008, port), kErrValueRefused);
    EXPECT_EQ(g.set(FG_LINETRIGGERDELAY, 100.0, port), 0);

    // Lowering the period keeps the larger exposure and delay; only the
    // published maxima follow.
    EXPECT_EQ(g.set(FG_LINEPERIODE, 50.0, port), 0);
    // The stored values are not clamped to the new period of 50 and still read back as 100.
    EXPECT_EQ(g.get(FG_LINEEXPOSURE, port), 100.0);
    EXPECT_EQ(g.get(FG_LINETRIGGERDELAY, port), 100.0);
    EXPECT_EQ(doubleMax(g, FG_LINEEXPOSURE, port), 50.0);
    EXPECT_EQ(doubleMax(g, FG_LINETRIGGERDELAY, port), 50.0);

    // An external trigger leaves the exposure only its own limit.
    ASSERT_EQ(g.set(FG_LINETRIGGERMODE, 2, port), 0);
    // In external mode 2 the exposure maximum no longer depends on the period of 50.
    EXPECT_EQ(doubleMax(g, FG_LINEEXPOSURE, port), 1048.568);
    EXPECT_EQ(g.set(FG_LINEEXPOSURE, 1048.568, port), 0);
    EXPECT_EQ(g.set(FG_LINEEXPOSURE, 1048.569, port), kErrValueRefused);

    // The period's own range.
    for (double ok : {0.512, 2097.144})
        EXPECT_EQ(g.set(FG_LINEPERIODE, ok, port), 0) << ok;
    for (double refused : {0.511, 2097.145})
        EXPECT_EQ(g.set(FG_LINEPERIODE, refused, port), kErrValueRefused) << refused;
}

TEST(LineTiming, NonFiniteValuesAreRefusedBeforeAnythingIsStored) {
    GeometryHost g("solo_scan_mono");
    sim::host::clearAccessLog();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        for (SdkParam p : {FG_LINEPERIODE, FG_LINEEXPOSURE, FG_LINETRIGGERDELAY, FG_LINETRIGGERDEBOUNCING,
                           FG_IMGTRIGGERDEBOUNCING}) {
            // Read before the refusal, so the comparison shows that nothing was stored, whatever
            // each parameter's default is.
            const double before = g.get(p);
            EXPECT_EQ(g.set(p, bad), kErrValueRefused) << int(p);
            EXPECT_EQ(g.get(p), before);
        }
    }
    // No NaN or infinity reached the design for any of the five parameters.
    EXPECT_TRUE(GeometryHost::writes().empty());
}

// ---------------------------------------------------------------- debounce

// Either port writes the board's one prescaler with its own DMA index; each
// port keeps reading its own debounce time.
TEST(LineDebounce, SharedPrescalerWrittenFromEitherPort) {
    GeometryHost g("twin_scan_mono");
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_LINETRIGGERDEBOUNCING, 0.112, 0), 0);
    // Each debounce time writes its own value and then the shared prescaler: port 0 sets 5 for
    // 0.112 and port 1 sets 1250 for 30, each with its own DMA index.
    ASSERT_EQ(g.set(FG_LINETRIGGERDEBOUNCING, 30.0, 1), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray({DesignWrite{"Trigger_Trigger_LineTrgDebouncingTime", "0.112", 0, 5},
                                  DesignWrite{"Trigger_Inputs_Debounce8_Prescale_Period", "5", 0},
                                  DesignWrite{"Trigger_Trigger_LineTrgDebouncingTime", "30", 1, 5},
                                  DesignWrite{"Trigger_Inputs_Debounce8_Prescale_Period", "1250", 1}}));
    // The shared prescaler on the two-port deliverable sits in Process2 and holds the last value
    // written, 1250 from port 1.
    EXPECT_EQ(*sim::host::peekUnsigned("Device1_Process2_Trigger_Inputs_Debounce8_Prescale_Period"), 1250u);
    // Port 0 still reads 0.112 even though the prescaler now holds port 1's value.
    EXPECT_EQ(g.get(FG_LINETRIGGERDEBOUNCING, 0), 0.112);
    EXPECT_EQ(g.get(FG_LINETRIGGERDEBOUNCING, 1), 30.0);

    // The image trigger's debounce time leaves the prescaler alone.
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_IMGTRIGGERDEBOUNCING, 0.008, 0), 0);
    EXPECT_THAT(GeometryHost::writes(),
                ElementsAreArray({DesignWrite{"Trigger_Trigger_ImgTrgDebouncingTime", "0.008", 0, 5}}));

    // 30 and 0.008 are accepted, while 0.007 and 30.001, each just outside that range, are
    // refused.
    for (double refused : {0.007, 30.001})
        EXPECT_EQ(g.set(FG_LINETRIGGERDEBOUNCING, refused, 0), kErrValueRefused);
}

TEST(LineDebounce, OnePortDeliverableWritesItsOwnTriggerProcess) {
    GeometryHost g("solo_scan_color");
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_LINETRIGGERDEBOUNCING, 1.0, 0), 0);
    // On the one-port deliverable the prescaler sits in Process1; a debounce time of 1.0 puts 42
    // into it.
    EXPECT_EQ(*sim::host::peekUnsigned("Device1_Process1_Trigger_Inputs_Debounce8_Prescale_Period"), 42u);
}

// ---------------------------------------------------------------- inputs, switches, encoder

// What the plain setters write, with their refusals.
TEST(LineScanSetters, DesignWritesOfEachValue) {
    struct Case {
        SdkParam param;
        double value;
        std::vector<DesignWrite> writes;  // empty: refused with kErrValueRefused
    };
    // Every expected write is on port 1, the port the cases are run on, with type 2 unless a case
    // gives another.
    const auto w = [](const char* name, const char* value, int32_t type = 2) {
        return DesignWrite{name, value, 1, type};
    };
    // Both polarities of ExSync and flash are written inverted (0 becomes "1"). Each input source
    // writes two values, a source and an input select, and an empty list means the value is
    // refused with kErrValueRefused.
    const Case cases[] = {
        {FG_EXSYNCON, 0, {w("Trigger_Trigger_ExsyncEnable", "0")}},
        {FG_EXSYNCON, 2, {}},
        {FG_EXSYNCPOLARITY, 0, {w("Trigger_Trigger_ExsyncPolarity", "1")}},
        {FG_EXSYNCPOLARITY, 1, {w("Trigger_Trigger_ExsyncPolarity", "0")}},
        {FG_LINETRIGGERINSRC,
         17,
         {w("Trigger_Trigger_LineTrgInSourceA", "0"), w("Trigger_InputSignal_LineTrgInSourceA_Input_Select", "9")}},
        {FG_LINETRIGGERINSRC, 8, {}},
        {FG_LINETRIGGERINPOLARITY, 1, {w("Trigger_Trigger_LineTrgInPolarity", "1")}},
        {FG_LINE_DOWNSCALE, 255, {w("Trigger_Trigger_LineTrgDownscaler", "255")}},
        {FG_LINE_DOWNSCALE, 0, {}},
        {FG_LINE_DOWNSCALE, 256, {}},
        {FG_LINE_DOWNSCALEINIT, 3, {w("Trigger_Trigger_LineTrgPhase", "3")}},
        {FG_SHAFTENCODERINSRC,
         19,
         {w("Trigger_Trigger_LineTrgInSourceB", "1"), w("Trigger_InputSignal_LineTrgInSourceB_Input_Select", "11")}},
        {FG_SHAFTENCODERINSRC, 12, {}},
        {FG_SHAFTENCODERLEADING, 1, {w("Trigger_Trigger_EncoderABLead", "1")}},
        {FG_SHAFTENCODERLEADING, 2, {}},
        {FG_SHAFTENCODER_COMPENSATION_ENABLE, 0, {w("Trigger_Trigger_EncoderCompensation", "0")}},
        {FG_SHAFTENCODER_COMPENSATION_COUNT, 1048575, {w("Trigger_Trigger_EncoderCompensationCount", "1048575")}},
        {FG_SHAFTENCODER_COMPENSATION_COUNT, 1048576, {}},
        {FG_SHAFTENCODERMODE, 0, {}},
        {FG_SHAFTENCODERMODE, 4, {}},
        {FG_IMGTRIGGERON, 0, {w("Trigger_Trigger_ImgTriggerEnable", "0")}},
        {FG_IMGTRIGGERINSRC,
         -1,
         {w("Trigger_Trigger_ImgTrgInSource", "4"), w("Trigger_InputSignal_ImgTrgInSource_Input_Select", "0")}},
        {FG_IMGTRIGGERINSRC,
         18,
         {w("Trigger_Trigger_ImgTrgInSource", "2"), w("Trigger_InputSignal_ImgTrgInSource_Input_Select", "10")}},
        {FG_IMGTRIGGERINSRC, 8, {}},
        {FG_IMGTRIGGERINPOLARITY, 1, {w("Trigger_Trigger_ImgTrgInPolarity", "1")}},
        {FG_IMGTRIGGERGATEDELAY, 65535, {w("Trigger_Trigger_ImgTrgDelay", "65535")}},
        {FG_IMGTRIGGERGATEDELAY, 65536, {}},
        {FG_FLASHON, 0, {w("Trigger_Trigger_FlashEnable", "0")}},
        {FG_FLASH_POLARITY, 0, {w("Trigger_Trigger_FlashPolarity", "1")}},
        {FG_FLASH_POLARITY, 1, {w("Trigger_Trigger_FlashPolarity", "0")}},
        {FG_STROBEPULSEDELAY, 17, {w("Trigger_Trigger_FlashDelay", "17")}},
        {FG_STROBEPULSEDELAY, 65536, {}},
        {FG_SENDSOFTWARETRIGGER, 1, {w("Trigger_Trigger_SoftwareTrgPulse", "1")}},
        {FG_SENDSOFTWARETRIGGER, 0, {}},
        {FG_SENDSOFTWARETRIGGER, 2, {}},
        {FG_SETSOFTWARETRIGGER, 1, {w("Trigger_Trigger_SoftwareTrgInput", "1")}},
        {FG_SETSOFTWARETRIGGER, 2, {}},
    };
    GeometryHost g("twin_scan_color");
    expectWritesOrRefusal(g, cases, 1);
}

// Every software trigger set sends one pulse.
TEST(LineScanSetters, EverySoftwareTriggerSendsAPulse) {
    GeometryHost g("solo_scan_mono");
    sim::host::clearAccessLog();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(g.set(FG_SENDSOFTWARETRIGGER, 1), 0);
    // Three equal sets give three design writes, so a repeated 1 is never taken as unchanged and
    // skipped.
    EXPECT_EQ(GeometryHost::writes().size(), 3u);
}

TEST(ShaftEncoder, SwitchHandsOnItsAccessWordAndWritesTheWaitingMode) {
    GeometryHost g("solo_scan_mono");
    // Off: the filter mode waits in the cache.
    sim::host::clearAccessLog();
    // With the encoder off the filter mode is only cached; it reaches the design when the switch
    // goes on.
    ASSERT_EQ(g.set(FG_SHAFTENCODERMODE, 3), 0);
    EXPECT_TRUE(GeometryHost::writes().empty());

    // On in an external mode: the five become writable, the mode reaches the design.
    ASSERT_EQ(g.set(FG_LINETRIGGERMODE, 2), 0);
    sim::host::clearAccessLog();
    // Switching on writes the cached mode 3, the only design write of the switch.
    ASSERT_EQ(g.set(FG_SHAFTENCODERON, 1), 0);
    EXPECT_THAT(GeometryHost::writes(), ElementsAreArray({DesignWrite{"Trigger_Trigger_EncoderABMode", "3", 0}}));
    for (SdkParam p : kEncoderDependents)
        EXPECT_EQ(accessOf(g, p, 0), kWritableWord);
    sim::host::clearAccessLog();
    // While the encoder is on, a new mode goes to the design at once.
    ASSERT_EQ(g.set(FG_SHAFTENCODERMODE, 2), 0);
    EXPECT_THAT(GeometryHost::writes(), ElementsAreArray({DesignWrite{"Trigger_Trigger_EncoderABMode", "2", 0}}));

    // A grabber-controlled mode makes the switch and, while on, the five read-only.
    ASSERT_EQ(g.set(FG_LINETRIGGERMODE, 1), 0);
    for (SdkParam p : kEncoderDependents)
        EXPECT_EQ(accessOf(g, p, 0), kReadOnlyWord);
    // The switch can still be set while mode 1 makes it read-only, and the dependents stay
    // read-only.
    ASSERT_EQ(g.set(FG_SHAFTENCODERON, 1), 0);
    for (SdkParam p : kEncoderDependents)
        EXPECT_EQ(accessOf(g, p, 0), kReadOnlyWord);

    // A failed switch keeps its old value and the access words.
    ASSERT_EQ(g.set(FG_LINETRIGGERMODE, 5), 0);
    sim::host::injectFailure("Device1_Process0_Trigger_Trigger_EncoderABMode", kErrInjected, sim::host::Op::Set, 1);
    // Switching off first writes mode 0 to the design; that write fails, so the cached switch and
    // the access words keep their on-state values.
    EXPECT_EQ(g.set(FG_SHAFTENCODERON, 0), kErrInjected);
    EXPECT_EQ(g.get(FG_SHAFTENCODERON), 1);
    for (SdkParam p : kEncoderDependents)
        EXPECT_EQ(accessOf(g, p, 0), kWritableWord);

    // Off: 0 to the design, the five read-only whatever the mode.
    sim::host::clearAccessLog();
    // The injected failure was never cleared, yet this write succeeds, and switching off writes
    // mode 0.
    ASSERT_EQ(g.set(FG_SHAFTENCODERON, 0), 0);
    EXPECT_THAT(GeometryHost::writes(), ElementsAreArray({DesignWrite{"Trigger_Trigger_EncoderABMode", "0", 0}}));
    for (SdkParam p : kEncoderDependents)
        EXPECT_EQ(accessOf(g, p, 0), kReadOnlyWord);
}

// Status values come from the design, whatever was set last; a null
// pointer is refused before the design is asked.
TEST(LineScanStatus, CompensationCountAndBusyFlagAreReadFromTheDesign) {
    GeometryHost g("twin_scan_mono");
    ASSERT_EQ(g.set(FG_SHAFTENCODER_COMPENSATION_COUNT, 12, 1), 0);
    // The design is changed behind the cache on port 1, so a value of 77 instead of 12 proves the
    // read goes to the design.
    GeometryHost::poke("Trigger_Trigger_EncoderCompensationCount", 77, 1);
    GeometryHost::poke("Trigger_Trigger_ImgTrgIsBusy", 1, 1);
    EXPECT_EQ(g.read<uint32_t>(FG_SHAFTENCODER_COMPENSATION_COUNT, 1, FG_PARAM_TYPE_UINT32_T), 77u);
    EXPECT_EQ(g.read<int32_t>(FG_IMGTRIGGER_IS_BUSY, 1, FG_PARAM_TYPE_INT32_T), 1);
    // Port 0's busy flag was not poked and reads 0, so each port reads its own design name.
    EXPECT_EQ(g.read<int32_t>(FG_IMGTRIGGER_IS_BUSY, 0, FG_PARAM_TYPE_INT32_T), 0);
    sim::host::clearAccessLog();
    EXPECT_EQ(g.getRaw(FG_IMGTRIGGER_IS_BUSY, nullptr, 0, FG_PARAM_TYPE_INT32_T), kErrInvalidParameter);
    EXPECT_EQ(g.getRaw(FG_SHAFTENCODER_COMPENSATION_COUNT, nullptr, 0, FG_PARAM_TYPE_UINT32_T), kErrInvalidParameter);
    // Both refusals of a null pointer happened before any design read.
    EXPECT_TRUE(GeometryHost::readNames().empty());
    // A read the design refuses passes its code on.
    sim::host::injectFailure("Device1_Process0_Trigger_Trigger_ImgTrgIsBusy", kErrInjected, sim::host::Op::Get, 1);
    int32_t busy = 0;
    EXPECT_EQ(g.getRaw(FG_IMGTRIGGER_IS_BUSY, &busy, 0, FG_PARAM_TYPE_INT32_T), kErrInjected);
}

// ---------------------------------------------------------------- image trigger and window

std::vector<DesignWrite> windowWrites(const char* length, const char* yOffset, const char* height, uint32_t port) {
    // The window is always written in this order: YOffset set to 0, the length, YOffset set to the
    // region's Y, then the image height.
    return {{"Trigger_Trigger_YOffset", "0", port},
            {"Trigger_Trigger_YLength", length, port},
            {"Trigger_Trigger_YOffset", yOffset, port},
            {"ImageHeight_ImageHeight", height, port}};
}

TEST(ImageTrigger, EachModeWritesItsValuesThenTheWindow) {
    struct Case {
        int32_t mode;
        const char* design;
        const char* gated;
        const char* length;
        int inputWord;
        int asyncWord;
    };
    // The window length is the region height (300) except in mode 8, where it is the asynchronous
    // height (4096), and mode 6, where it is 8388607. Only mode 0 makes the trigger inputs
    // read-only, and only mode 8 makes the asynchronous height writable.
    const Case cases[] = {
        {2, "1", "0", "300", kWritableWord, kReadOnlyWord}, {8, "1", "0", "4096", kWritableWord, kWritableWord},
        {5, "2", "0", "300", kWritableWord, kReadOnlyWord}, {6, "2", "1", "8388607", kWritableWord, kReadOnlyWord},
        {0, "0", "0", "300", kReadOnlyWord, kReadOnlyWord},
    };
    GeometryHost g("twin_scan_color");
    const unsigned port = 1;
    // Height and Y offset are set first so every window write below carries 300 and 12.
    ASSERT_EQ(g.set(FG_HEIGHT, 300, port), 0);
    ASSERT_EQ(g.set(FG_YOFFSET, 12, port), 0);
    // Waits in the cache until mode 8.
    sim::host::clearAccessLog();
    // Outside mode 8 a new asynchronous height is only cached and nothing is written.
    ASSERT_EQ(g.set(FG_IMGTRIGGER_ASYNC_HEIGHT, 4096, port), 0);
    EXPECT_TRUE(GeometryHost::writes().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        sim::host::clearAccessLog();
        ASSERT_EQ(g.set(FG_IMGTRIGGERMODE, c.mode, port), 0);
        std::vector<DesignWrite> expected = {{"Trigger_Trigger_ImgTriggerMode", c.design, port},
                                             {"Trigger_Trigger_MaxGatedHeight", c.gated, port}};
        for (const DesignWrite& w : windowWrites(c.length, "12", "300", port))
            expected.push_back(w);
        EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(expected));
        for (SdkParam p :
             {FG_IMGTRIGGERINSRC, FG_IMGTRIGGERINPOLARITY, FG_IMGTRIGGERGATEDELAY, FG_IMGTRIGGERDEBOUNCING})
            EXPECT_EQ(accessOf(g, p, port), c.inputWord) << int(p);
        EXPECT_EQ(accessOf(g, FG_IMGTRIGGER_ASYNC_HEIGHT, port), c.asyncWord);
    }
    // Modes 1, 3 and 9 are refused, and the mode stays 0 from the last case.
    for (int32_t refused : {1, 3, 9})
        EXPECT_EQ(g.set(FG_IMGTRIGGERMODE, refused, port), kErrValueRefused);
    EXPECT_EQ(g.get(FG_IMGTRIGGERMODE, port), 0);

    // In mode 8 a new asynchronous height rewrites the length at once.
    ASSERT_EQ(g.set(FG_IMGTRIGGERMODE, 8, port), 0);
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_IMGTRIGGER_ASYNC_HEIGHT, 16777216, port), 0);
    std::vector<DesignWrite> expected = windowWrites("16777216", "12", "300", port);
    // The asynchronous height rewrites only YOffset and the length; the image height is left out.
    expected.pop_back();
    EXPECT_THAT(GeometryHost::writes(), ElementsAreArray(expected));
    // The asynchronous height accepts 4096 and 16777216 and refuses 0 and 16777217.
    for (uint32_t refused : {0u, 16777217u})
        EXPECT_EQ(g.set(FG_IMGTRIGGER_ASYNC_HEIGHT, refused, port), kErrValueRefused);
}

TEST(ImageTrigger, FailedWindowWriteRestoresOnlyTheMode) {
    GeometryHost g("solo_scan_mono");
    // The failure hits the image height, the last of the window's four writes, after the mode and
    // the rest of the window were written.
    sim::host::injectFailure("Device1_Process0_ImageHeight_ImageHeight", kErrInjected, sim::host::Op::Set, 1);
    EXPECT_EQ(g.set(FG_IMGTRIGGERMODE, 2), kErrInjected);
    EXPECT_EQ(g.get(FG_IMGTRIGGERMODE), 0);
    EXPECT_EQ(accessOf(g, FG_IMGTRIGGERINSRC, 0), kWritableWord);
    // The mode value already written to the design is not rolled back: it stays 1, the design
    // value of mode 2.
    EXPECT_EQ(GeometryHost::peek("Trigger_Trigger_ImgTriggerMode"), 1);
}

// FG_HEIGHT and FG_YOFFSET rewrite the window after the buffer; a failure in
// the window's third write fails the setter, which restores its own value.
TEST(ImageTrigger, RegionOfInterestRewritesTheWindow) {
    GeometryHost g("twin_scan_mono");
    const unsigned port = 1;
    ASSERT_EQ(g.set(FG_IMGTRIGGERMODE, 6, port), 0);
    ASSERT_EQ(g.set(FG_YOFFSET, 7, port), 0);

    // The window's four writes close the setter's writes.
    const auto lastFour = [] {
        const std::vector<DesignWrite> written = GeometryHost::writes();
        return std::vector<DesignWrite>(written.end() - std::min<ptrdiff_t>(4, ptrdiff_t(written.size())),
                                        written.end());
    };
    sim::host::clearAccessLog();
    // Mode 6 keeps the length at 8388607 whatever the height; only the image height takes 2000.
    ASSERT_EQ(g.set(FG_HEIGHT, 2000, port), 0);
    EXPECT_THAT(lastFour(), ElementsAreArray(windowWrites("8388607", "7", "2000", port)));

    ASSERT_EQ(g.set(FG_IMGTRIGGERMODE, 2, port), 0);
    sim::host::clearAccessLog();
    ASSERT_EQ(g.set(FG_YOFFSET, 9, port), 0);
    // In mode 2 the length is the region height, 2000, while Y takes the new 9.
    EXPECT_THAT(lastFour(), ElementsAreArray(windowWrites("2000", "9", "2000", port)));

    // The third write (YOffset := Y) fails.
    const std::string yOffset = GeometryHost::designName("Trigger_Trigger_YOffset", port);
    for (SdkParam p : {FG_HEIGHT, FG_YOFFSET}) {
        SCOPED_TRACE(int(p));
        const double before = g.get(p, port);
        // When the window's first write (YOffset := 0) appears in the access log, a failure is
        // injected on the same name, so the next YOffset write, the window's third, fails.
        sim::host::setAccessHook([&](const sim::host::AccessRecord& r) {
            if (r.name == yOffset && r.entry == "Fg_setParameterWithType" && r.value == "0")
                sim::host::injectFailure(yOffset, kErrInjected, sim::host::Op::Set, 1);
        });
        EXPECT_EQ(g.set(p, 100, port), kErrInjected);
        // The hook is removed before the failures are cleared, so no new failure can be injected
        // after the clear.
        sim::host::setAccessHook({});
        sim::host::clearFailures();
        EXPECT_EQ(g.get(p, port), before);
        // The length written before the failure stays in the design: 100 after a failed height,
        // and still 2000 after a failed Y offset, since the height read back as 2000.
        EXPECT_EQ(GeometryHost::peek("Trigger_Trigger_YLength", port), p == FG_HEIGHT ? 100 : 2000);
    }
}

// ---------------------------------------------------------------- configuration

TEST(LineScanConfiguration, NonDefaultLineTriggerSetUpLoadsBack) {
    struct Value {
        SdkParam param;
        double value;
    };
    // The order counts: mode 5 comes before the encoder switch, the switch before its dependents,
    // the period of 1500 before the exposure of 1000 and the delay of 1400, and mode 8 before the
    // asynchronous height of 777.
    const Value setUp[] = {
        {FG_LINETRIGGERMODE, 5},         {FG_EXSYNCON, 0},
        {FG_LINETRIGGERINSRC, 18},       {FG_LINETRIGGERINPOLARITY, 1},
        {FG_LINETRIGGERDEBOUNCING, 2.5}, {FG_LINE_DOWNSCALE, 4},
        {FG_LINE_DOWNSCALEINIT, 3},      {FG_SHAFTENCODERON, 1},
        {FG_SHAFTENCODERMODE, 3},        {FG_SHAFTENCODERINSRC, 16},
        {FG_SHAFTENCODERLEADING, 1},     {FG_SHAFTENCODER_COMPENSATION_COUNT, 99},
        {FG_LINEPERIODE, 1500.0},        {FG_LINEEXPOSURE, 1000.0},
        {FG_EXSYNCPOLARITY, 0},          {FG_LINETRIGGERDELAY, 1400.0},
        {FG_IMGTRIGGERMODE, 8},          {FG_IMGTRIGGER_ASYNC_HEIGHT, 777},
        {FG_IMGTRIGGERINSRC, -1},        {FG_IMGTRIGGERGATEDELAY, 5},
        {FG_FLASH_POLARITY, 0},          {FG_STROBEPULSEDELAY, 9},
        {FG_SETSOFTWARETRIGGER, 1},
    };
    TempDir dir;
    const std::string path = dir.path("line.mcf");
    {
        GeometryHost g("twin_scan_color");
        for (const Value& v : setUp)
            ASSERT_EQ(g.set(v.param, v.value, 1), 0) << int(v.param);
        ASSERT_EQ(g.plugin->x().Fg_saveConfig(g.plugin->fg(), path.c_str()), 0);
    }
    GeometryHost g("twin_scan_color");
    sim::host::clearAccessLog();
    ASSERT_EQ(g.plugin->x().Fg_loadConfig(g.plugin->fg(), path.c_str()), 0);
    for (const Value& v : setUp)
        EXPECT_EQ(g.get(v.param, 1), v.value) << int(v.param);
    // Port 0 was never set, so it loads with mode 1.
    EXPECT_EQ(g.get(FG_LINETRIGGERMODE, 0), 1);
    // Mode 5 reaches the design as 3, as in the mode table above.
    EXPECT_EQ(GeometryHost::peek("Trigger_Trigger_LineTriggerMode", 1), 3);
    EXPECT_EQ(GeometryHost::peek("Trigger_Trigger_EncoderABMode", 1), 3);
    // Mode 8 and the asynchronous height of 777 make the window length 777 after the load.
    EXPECT_EQ(GeometryHost::peek("Trigger_Trigger_YLength", 1), 777);
    EXPECT_EQ(*sim::host::peekDouble(GeometryHost::designName("Trigger_Trigger_ExsyncExposure", 1)), 1000.0);
    EXPECT_EQ(doubleMax(g, FG_LINETRIGGERDELAY, 1), 1500.0);
    // The encoder on in external mode 5 leaves its dependents writable after the load.
    EXPECT_EQ(accessOf(g, FG_SHAFTENCODERMODE, 1), kWritableWord);
}

// A shorter line period keeps a larger exposure and delay; a file saved in
// that state loads back to it, in the design too.
TEST(LineScanConfiguration, ExposureAndDelayAboveAShorterPeriodLoadBack) {
    TempDir dir;
    const std::string path = dir.path("kept.mcf");
    {
        GeometryHost g("solo_scan_mono");
        // Exposure and delay are set before the period is lowered; with the period at 100 first,
        // 150 and 180 would be refused, as the ExSync limits show.
        ASSERT_EQ(g.set(FG_LINEEXPOSURE, 150.0), 0);
        ASSERT_EQ(g.set(FG_LINETRIGGERDELAY, 180.0), 0);
        ASSERT_EQ(g.set(FG_LINEPERIODE, 100.0), 0);
        ASSERT_EQ(g.plugin->x().Fg_saveConfig(g.plugin->fg(), path.c_str()), 0);
    }
    GeometryHost g("solo_scan_mono");
    ASSERT_EQ(g.plugin->x().Fg_loadConfig(g.plugin->fg(), path.c_str()), 0);
    EXPECT_EQ(g.get(FG_LINEPERIODE), 100.0);
    EXPECT_EQ(g.get(FG_LINEEXPOSURE), 150.0);
    EXPECT_EQ(g.get(FG_LINETRIGGERDELAY), 180.0);
    // Dereferences the peeked value at once, so a design name that does not exist fails the check
    // here rather than returning a default.
    const auto design = [](const char* name) { return *sim::host::peekDouble(GeometryHost::designName(name)); };
    EXPECT_EQ(design("Trigger_Trigger_ExsyncExposure"), 150.0);
    EXPECT_EQ(design("Trigger_Trigger_Exsync2Delay"), 180.0);
    // Beyond what any period allows, a file's value is refused and the
    // previous one stays.
    std::string file = readBytes(path);
    // The saved file must contain "FG_LINEEXPOSURE=" and a following ';'; otherwise find returns
    // npos and replace throws std::out_of_range.
    const size_t at = file.find("FG_LINEEXPOSURE=");
    // 1048.569 is 0.001 above the external-mode maximum of 1048.568, so no line period can allow
    // it.
    file.replace(at, file.find(';', at) - at, "FG_LINEEXPOSURE=1048.569");
    // The load still returns 0 when one of its values is refused.
    ASSERT_EQ(g.plugin->x().Fg_loadConfig(g.plugin->fg(), dir.write("beyond.mcf", file).c_str()), 0);
    EXPECT_EQ(g.get(FG_LINEEXPOSURE), 150.0);
    EXPECT_EQ(design("Trigger_Trigger_ExsyncExposure"), 150.0);
}

}  // namespace
}  // namespace kelo::test
