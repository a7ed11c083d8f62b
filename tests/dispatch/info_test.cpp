// The Info export over several deliverables: every code, the embedded data,
// the identifiers and the enumeration symbols.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "StartedApplet.h"
#include "TestErrorCodes.h"
#include "Typed.h"
#include "profile/DeliverableProfile.h"

using namespace kelo::test;

namespace {

// The plug-ins stay loaded for the process; one session each.
TestHost& plugin(std::string_view deliverable) {
    // One TestHost per deliverable name lives for the whole process, so every test that names the
    // same deliverable reuses one host and its session; std::less<> lets find take a string_view
    // without building a std::string.
    static std::map<std::string, std::unique_ptr<TestHost>, std::less<>> hosts;
    auto it = hosts.find(deliverable);
    // Only the first request for a name builds a host; both branches leave it pointing at the
    // entry, so the same reference comes back each time.
    if (it == hosts.end()) it = hosts.emplace(std::string(deliverable), std::make_unique<TestHost>(deliverable)).first;
    return *it->second;
}

// Forwards to the Info call of the shared host, with index, flag and both output pointers
// defaulting to zero or null, so a call that gives only a code checks nothing but the return
// value.
int info(std::string_view deliverable, int code, unsigned index = 0, int flag = 0, void** out = nullptr,
         const char** text = nullptr) {
    return plugin(deliverable).x().Info(code, index, flag, out, text);
}

// Each row holds one expected return per deliverable for a query given no output pointers, so the
// return value itself carries the whole answer.
TEST(Info, CodesWithoutOutputs) {
    struct Case {
        int code;
        unsigned index;
        int flag;
        // twin_frame_mosaic, twin_frame_color, twin_scan_mono, solo_frame_mosaic, solo_scan_color
        std::array<int, 5> results;
    };
    // This order must match the columns of results in every Case: results[i] is compared with
    // deliverables[i].
    const char* deliverables[] = {"twin_frame_mosaic", "twin_frame_color", "twin_scan_mono", "solo_frame_mosaic",
                                  "solo_scan_color"};
    // Rows that repeat a code with another index or flag show that both are checked: code 4704
    // answers at index 0 everywhere, at index 1 only for the three twin deliverables, and index 2
    // is refused by all five; code 4672 answers at index 0 but not at 0xFFFFFFFF.
    const Case cases[] = {
        {848, 0, 0, {0, 1, 0, 0, 1}},
        {1040, 0, 0, {0, 0, 0, 0, 0}},
        {2160, 0, 0, {0, 0, 0, 0, 0}},
        {2192, 0, 0, {0, 0, 0, 0, 0}},
        {2560, 0, 0, {0, 0, 0, 0, 0}},
        {3072, 0, 0, {0, 0, 0, 0, 0}},
        {3328, 0, 0, {0, 0, 0, 0, 0}},
        {1045, 0, 0, {1, 1, 1, 1, 1}},
        {1792, 0, 0, {2, 2, 2, 1, 1}},
        {1872, 0, 0, {2, 2, 2, 1, 1}},
        {1888, 0, 0, {2, 2, 2, 1, 1}},
        {4608, 0, 0, {2, 2, 2, 1, 1}},
        {2048, 0, 0, {131073, 131073, 131073, 131073, 131073}},
        {2176, 0, 0, {1878, 1878, 1878, 1878, 1878}},
        {2816, 0, 0, {1, 1, 0, 1, 0}},
        {4624, 1, 5, {1, 1, 1, kErrInvalidParameter, kErrInvalidParameter}},
        {4640, 0, 5, {1, 1, 1, 1, 1}},
        {4688,
         2,
         0,
         {kErrInvalidParameter, kErrInvalidParameter, kErrInvalidParameter, kErrInvalidParameter,
          kErrInvalidParameter}},
        {4656, 1, 0, {1, 1, 1, kErrInvalidParameter, kErrInvalidParameter}},
        {4656,
         1,
         1,
         {kErrInvalidParameter, kErrInvalidParameter, kErrInvalidParameter, kErrInvalidParameter,
          kErrInvalidParameter}},
        {4672, 0, 0, {0, 0, 0, 0, 0}},
        {4672,
         0xFFFFFFFF,
         0,
         {kErrInvalidParameter, kErrInvalidParameter, kErrInvalidParameter, kErrInvalidParameter,
          kErrInvalidParameter}},
        {4704, 0, 0, {10, 10, 9, 10, 10}},
        {4704, 1, 0, {10, 10, 9, kErrInvalidParameter, kErrInvalidParameter}},
        {4704,
         2,
         0,
         {kErrInvalidParameter, kErrInvalidParameter, kErrInvalidParameter, kErrInvalidParameter,
          kErrInvalidParameter}},
        {0, 0, 0, {kErrNotImplemented, kErrNotImplemented, kErrNotImplemented, kErrNotImplemented, kErrNotImplemented}},
        {4353,
         0,
         0,
         {kErrNotImplemented, kErrNotImplemented, kErrNotImplemented, kErrNotImplemented, kErrNotImplemented}},
    };
    // Every case runs against every deliverable, and the message names the deliverable, code,
    // index and flag, so a failure points at one cell of the table.
    for (const Case& c : cases)
        for (size_t i = 0; i < std::size(deliverables); ++i)
            EXPECT_EQ(info(deliverables[i], c.code, c.index, c.flag), c.results[i])
                << deliverables[i] << " code " << c.code << " index " << c.index << " flag " << c.flag;
}

// Each deliverable's texts are read with an index and flag of 0 and compared with the
// deliverable's own name, version, build string, category and class string.
TEST(Info, TextsOfEachDeliverable) {
    struct Case {
        const char* deliverable;
        const char* version;
        const char* build;
        const char* category;
        const char* className;
        const char* descriptionStart;
    };
    const Case cases[] = {
        {"twin_frame_mosaic", "2.1.2.6", "2.1.2.6.20180719.013205", "Captorix:Area",
         "class=standard,family=acquisition,type=dual,sensortype=area,color=bayer,interface=cxp,lag=1",
         "Captorix with support of PIXWAY technology, 14 bit image processing (per color component)"},
        {"solo_frame_color", "2.1.2.3", "2.1.2.3.20180719.015431", "Captorix:Area",
         "class=standard,family=acquisition,type=single,sensortype=area,color=rgb,interface=cxp,lag=2",
         "Captorix with support of PIXWAY technology, 16 bit image processing (per color component), white "
         "balancing and lookup table for one CoaXPress RGB area"},
        {"twin_scan_mono", "2.1.2.6", "2.1.2.6.20180719.013450", "Captorix:Line",
         "class=standard,family=acquisition,type=dual,sensortype=line,color=gray,interface=cxp,lag=1",
         "Captorix with support of PIXWAY technology, 16 bit image processing, lookup table for one CoaXPress Gray "
         "line"},
        {"solo_scan_color", "2.1.2.5", "2.1.2.5.20180719.015453", "Captorix:Line",
         "class=standard,family=acquisition,type=single,sensortype=line,color=rgb,interface=cxp,lag=2",
         "Captorix with support of PIXWAY technology, 16 bit image processing (per color component), white "
         "balancing and lookup table(up to 14 Bit) for one CoaXPress RGB line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deliverable);
        const auto text = [&](int code) {
            // Starting from null turns a query that returns 0 but writes no text into a readable
            // "(null)" mismatch instead of a null string construction.
            const char* t = nullptr;
            EXPECT_EQ(info(c.deliverable, code, 0, 0, nullptr, &t), 0);
            return std::string(t != nullptr ? t : "(null)");
        };
        EXPECT_EQ(text(4176), c.deliverable);
        EXPECT_EQ(text(4192), c.version);
        EXPECT_EQ(text(4208), c.build);
        EXPECT_EQ(text(4112), c.category);
        EXPECT_EQ(text(4128), c.className);
        // The description is compared by prefix only, and the full text is printed on failure.
        EXPECT_TRUE(text(4096).starts_with(c.descriptionStart)) << text(4096);
        // A null text pointer only skips the write.
        EXPECT_EQ(info(c.deliverable, 4176), 0);
    }
}

// For every profile: the embedded design text and its size, a second query with an output, two
// identifiers, and a query that must clear its output.
TEST(Info, EmbeddedDataAndIdentifiers) {
    std::set<std::string> identifiers;
    for (const auto& profile : kelo::applet::kProfiles) {
        SCOPED_TRACE(profile.name);
        // Seeding out with a non-null value shows that the call really wrote it.
        void* out = reinterpret_cast<void*>(1);
        const char* text = nullptr;
        ASSERT_EQ(info(profile.name, 1042, 0, 0, &out, &text), 0);
        // The size comes back as the pointer value itself, not through it; it must equal strlen of
        // the text, so the text has no embedded zero before its end.
        const auto designSize = reinterpret_cast<uintptr_t>(out);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(designSize, 0u);
        EXPECT_NE(std::string(text).find("\nhap 1\n"), std::string::npos);
        EXPECT_EQ(std::strlen(text), designSize);
        // The text must name the profile queried, so each deliverable answers with its own design.
        EXPECT_NE(std::string(text).find("design " + std::string(profile.name)), std::string::npos);

        text = nullptr;
        ASSERT_EQ(info(profile.name, 1041, 3, 1, &out, &text), 0);
        EXPECT_NE(text, nullptr);
        EXPECT_GT(reinterpret_cast<uintptr_t>(out), 0u);

        // Each identifier must be 36 characters with hyphens at 8, 13, 18 and 23 and hex digits
        // everywhere else.
        for (int code : {1043, 1044}) {
            text = nullptr;
            ASSERT_EQ(info(profile.name, code, 0, 0, nullptr, &text), 0);
            ASSERT_NE(text, nullptr);
            const std::string uid = text;
            ASSERT_EQ(uid.size(), 36u) << uid;
            for (size_t i = 0; i < uid.size(); ++i) {
                if (i == 8 || i == 13 || i == 18 || i == 23)
                    EXPECT_EQ(uid[i], '-') << uid;
                else
                    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(uid[i]))) << uid;
            }
            identifiers.insert(uid);
        }
        // Reseeded so that the null expected below proves code 2304 wrote null rather than leaving
        // out untouched.
        out = reinterpret_cast<void*>(1);
        EXPECT_EQ(info(profile.name, 2304, 0, 0, &out), 0);
        EXPECT_EQ(out, nullptr);
    }
    // Two identifiers per profile and no repeats: any identifier shared between the two codes or
    // between profiles makes the set smaller than this.
    EXPECT_EQ(identifiers.size(), 2 * kelo::applet::kProfiles.size());
}

// The board and design handles of the object created last stay after it is
// freed.
TEST(Info, HandlesOfTheLastObject) {
    // Held in an optional so that reset can destroy the object mid-test while the queries
    // afterwards still run.
    std::optional<StartedApplet> applet(std::in_place, "solo_frame_mono", 1);
    void* board = nullptr;
    void* design = nullptr;
    EXPECT_EQ(applet->plugin->x().Info(4144, 0, 0, &board, nullptr), 0);
    EXPECT_EQ(applet->plugin->x().Info(4160, 0, 0, &design, nullptr), 0);
    EXPECT_EQ(board, testBoard());
    EXPECT_NE(design, nullptr);
    // After the object is freed, the board query goes through the shared host for the same name
    // and must still give the test board.
    applet.reset();
    void* after = nullptr;
    EXPECT_EQ(info("solo_frame_mono", 4144, 0, 0, &after), 0);
    EXPECT_EQ(after, testBoard());
}

// Code 4352 takes a symbol name through the out argument and returns its value or
// kErrInvalidParameter; the lowercase row shows the lookup is case sensitive, and pairs of rows
// show a symbol one deliverable knows may be refused by another.
TEST(Info, EnumerationSymbols) {
    struct Case {
        const char* deliverable;
        const char* symbol;
        int result;
    };
    const Case cases[] = {
        {"twin_frame_mosaic", "FG_VANTAGEPOINT_BOTTOM_RIGHT", 3},
        {"twin_frame_mosaic", "fg_vantagepoint_bottom_right", kErrInvalidParameter},
        {"twin_frame_mosaic", "", kErrInvalidParameter},
        {"twin_frame_mosaic", "CAM_B_NOT_PULSEGEN3", 67},
        {"solo_frame_mosaic", "CAM_B_NOT_PULSEGEN3", kErrInvalidParameter},
        {"twin_frame_mosaic", "ATM_SYNCHRONIZED", 3},
        {"solo_frame_color", "ATM_SYNCHRONIZED", kErrInvalidParameter},
        {"twin_scan_mono", "TRGINSOFTWARE", -1},
        {"twin_scan_mono", "ATM_GENERATOR", kErrInvalidParameter},
        {"twin_scan_mono", "Mono16", 261},
        {"solo_scan_color", "FG_SIGNAL_CAM1_EXSYNC", kErrInvalidParameter},
        {"twin_scan_color", "FG_SIGNAL_CAM1_FRAME_END", 2113},
    };
    for (const Case& c : cases) {
        // The string's own pointer is passed, cast to void**, where other codes take the address
        // of a pointer.
        void* out = const_cast<char*>(c.symbol);
        EXPECT_EQ(info(c.deliverable, 4352, 0, 0, static_cast<void**>(out)), c.result)
            << c.deliverable << " " << c.symbol;
    }
    // With no symbol given at all, the query is refused.
    EXPECT_EQ(info("twin_frame_mosaic", 4352), kErrInvalidParameter);
}

// The first two symbol queries may come from two threads at once.
TEST(Info, SymbolsFromTwoThreadsAtOnce) {
    // Both threads call the one host held for this name, so they reach the same plug-in session
    // concurrently.
    TestHost& host = plugin("solo_frame_mono");
    const auto ask = [&](int& result) {
        void* symbol = const_cast<char*>("FG_GRAY16");
        // Two hundred repetitions widen the window in which the two threads overlap; only the last
        // result of each is checked.
        for (int i = 0; i < 200; ++i)
            result = host.x().Info(4352, 0, 0, static_cast<void**>(symbol), nullptr);
    };
    int first = 0, second = 0;
    // The other thread writes only second and this one only first; join comes before either is
    // read, so both writes are visible to the checks.
    std::thread other([&] { ask(second); });
    ask(first);
    other.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

}  // namespace
