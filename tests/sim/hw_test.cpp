// Hardware access stand-in: per-board register stores.
#include <gtest/gtest.h>

#include <string>

#include "kelo/dsgnrt.h"
#include "kelo/kelo_hw.h"
#include "kelo_sim/hw_control.h"

namespace hw = kelo::sim::hw;

namespace {

// Turns an integer into a board key that is never dereferenced; board(0) is nullptr, so the
// accesses through nullptr below reach the registers declared for board(0).
QORdevice* board(uintptr_t n) { return reinterpret_cast<QORdevice*>(n); }

class RegisterStore : public ::testing::Test {
protected:
    // Clears every declared register, so no test sees another's boards.
    void TearDown() override { hw::reset(); }
};

TEST_F(RegisterStore, RoundTripsPerBoardAndMasksToTheWidth) {
    for (QORdevice* b : {board(0), board(0x1234)}) {
        // A 12-bit register keeps only the low 12 bits: 0xABCDE is stored as 0xCDE.
        hw::declareRegister(b, 3, 12, true);
        // A 64-bit register keeps the full value, as the write of 0xFFFF'0000'FFFF'0000 below
        // shows.
        hw::declareRegister(b, 4, 64, true);
    }
    EXPECT_EQ(KeloRegisterWrite(nullptr, 3, 0xABCDE), 0);
    EXPECT_EQ(KeloRegisterWrite(nullptr, 4, 0xFFFF'0000'FFFF'0000u), 0);
    uint64_t v = 1;
    EXPECT_EQ(KeloRegisterRead(nullptr, 3, &v), 0);
    EXPECT_EQ(v, 0xCDEu);
    EXPECT_EQ(KeloRegisterRead(nullptr, 4, &v), 0);
    EXPECT_EQ(v, 0xFFFF'0000'FFFF'0000u);
    EXPECT_EQ(hw::lastWritten(nullptr, 3), 0xCDEu);
    // Only the one KeloRegisterWrite counts; the declaration is not a write.
    EXPECT_EQ(hw::writeCount(nullptr, 3), 1);

    // The other board is untouched.
    EXPECT_EQ(KeloRegisterRead(board(0x1234), 3, &v), 0);
    // A declared register that was never written reads as 0.
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(hw::lastWritten(board(0x1234), 3), std::nullopt);

    // preset succeeds on a declared register and is masked like a write: 0x7777 at 12 bits is
    // 0x777. It leaves writeCount at 0.
    EXPECT_TRUE(hw::preset(board(0x1234), 3, 0x7777));
    EXPECT_EQ(hw::value(board(0x1234), 3), 0x777u);
    EXPECT_EQ(hw::writeCount(board(0x1234), 3), 0);
}

TEST_F(RegisterStore, RefusesUnknownReadOnlyAndInjected) {
    hw::declareRegister(board(1), 7, 32, false);
    uint64_t v = 42;
    // An unknown register fails the access and leaves v at 42; board(2) does not see register 7 of
    // board(1), since registers are per board.
    EXPECT_EQ(KeloRegisterRead(board(1), 8, &v), hw::kUnknownRegister);
    EXPECT_EQ(KeloRegisterWrite(board(1), 8, 1), hw::kUnknownRegister);
    EXPECT_EQ(KeloRegisterRead(board(2), 7, &v), hw::kUnknownRegister);
    EXPECT_EQ(v, 42u);
    EXPECT_NE(hw::kUnknownRegister, 0);
    EXPECT_FALSE(hw::preset(board(1), 8, 1));

    EXPECT_EQ(KeloRegisterWrite(board(1), 7, 1), hw::kReadOnlyRegister);
    // A read into a null pointer is refused with its own code.
    EXPECT_EQ(KeloRegisterRead(board(1), 7, nullptr), hw::kNullValue);

    // The injected code is returned by the read and v stays 42; injecting 0 makes the next read
    // succeed.
    hw::injectFailure(board(1), 7, -99);
    EXPECT_EQ(KeloRegisterRead(board(1), 7, &v), -99);
    EXPECT_EQ(v, 42u);
    hw::injectFailure(board(1), 7, 0);
    EXPECT_EQ(KeloRegisterRead(board(1), 7, &v), 0);

    hw::reset();
    EXPECT_EQ(KeloRegisterRead(board(1), 7, &v), hw::kUnknownRegister);
}

TEST_F(RegisterStore, DeclaresTheRegistersOfADesign) {
    const std::string image = "hap 1\ndesign d\nregister A 5 8 rw\nregister B 9 40 ro\n";
    fpga_design* d = HapLoadDesignFromBuffer(image.data(), image.size(), 1);
    ASSERT_NE(d, nullptr);
    // Preset at 64 bits to 0x1FF before the design declares register 5 with 8 bits.
    hw::declareRegister(nullptr, 5, 64, true);
    hw::preset(nullptr, 5, 0x1FF);
    // The return value 2 counts the design's registers, A and B. The redeclared register keeps its
    // value, masked to the new width.
    EXPECT_EQ(hw::declareRegistersOf(nullptr, d), 2);
    EXPECT_EQ(hw::value(nullptr, 5), 0xFFu);  // kept, cut to the design's width
    EXPECT_EQ(KeloRegisterWrite(nullptr, 9, 1), hw::kReadOnlyRegister);
    // 0x100 masked to 8 bits is 0.
    EXPECT_EQ(KeloRegisterWrite(nullptr, 5, 0x100), 0);
    EXPECT_EQ(hw::value(nullptr, 5), 0u);
    HapUnloadHapFile(d);
    // Once the design is unloaded, declareRegistersOf returns -1.
    EXPECT_EQ(hw::declareRegistersOf(nullptr, d), -1);
}

}  // namespace
