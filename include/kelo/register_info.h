/* Parameter description record shared by the host library and the applets.
 * The host reads these records directly in the applet's memory, so the layout
 * is a binary interface: 88 bytes on the 32-bit x86 target. */
#ifndef KELO_REGISTER_INFO_H
#define KELO_REGISTER_INFO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* These numbers cross the binary interface as the int32 `type` field; codes 2, 4 and 10 are not in
   the list. */
enum RegisterInfoType {
    RI_GROUP = 0,
    RI_UINT = 1,
    RI_ENUM = 3,
    RI_STRING = 5,
    RI_DOUBLE = 6,
    RI_UINT_FIELD = 7,
    RI_DOUBLE_FIELD = 8,
    RI_UINT64 = 9,
    RI_INT = 11,
    RI_INT64 = 12,
    RI_INT_FIELD = 13
};

/* The forward declaration lets the group variant hold a RegisterInfo** before the record itself is
   complete. */
struct RegisterInfo;

/* Value area: 32 bytes on the 32-bit target, meaning depends on `type`. */
/* clang-format off */
typedef union RegisterInfoValue {
    /* With 4-byte pointers on i386, children sits 4 bytes into the value area and nextChildIndex 8
       bytes in, giving record offsets 36 and 40. */
    struct { int32_t childCount; struct RegisterInfo** children; int32_t nextChildIndex; } group;
    struct { uint32_t min, max, inc; } u32;
    struct { int32_t min, max, inc; } i32;
    struct { uint64_t min, max, inc; } u64;
    struct { int64_t min, max, inc; } i64;
    struct { double min, max, inc; } dbl;
    struct {
        int32_t entryCount;
        char** entryLabels;
        int32_t* entryValues;
        /* The two padding words put entryNames 20 bytes into the value area (4 + 4 + 4 + 8), which
           is record offset 52. */
        int32_t unused[2];
        char** entryNames;
    } enumeration;
    struct { int32_t unused; char* defaultText; } string;
    /* The field variants share one shape: for the 32-bit ones, elementCount, reserved and initial
       sit at offsets 8, 12 and 16; for doubles, at 16, 20 and 24. */
    struct { uint32_t min, max; int32_t elementCount, reserved; uint32_t initial; } u32Field;
    struct { int32_t min, max; int32_t elementCount, reserved; int32_t initial; } i32Field;
    struct { double min, max; int32_t elementCount, reserved; double initial; } dblField;
    /* raw pins the union at 32 bytes; dblField also fills all 32 on i386 (8 + 8 + 4 + 4 + 8),
       because doubles there are aligned to 4 bytes inside structures. */
    uint8_t raw[32];
} RegisterInfoValue;
/* clang-format on */

typedef struct RegisterInfo {
    int32_t type;
    int32_t index;
    char* label;
    char* name;
    int32_t access;
    int32_t level;
    int32_t published;
    int32_t id;
    RegisterInfoValue value;
    /* next and prev follow the 32-byte value area, which starts at 32, so they land at 64 and 68. */
    struct RegisterInfo* next;
    struct RegisterInfo* prev;
    int32_t depth;
    char* parentLabel;
    char* unit;
    int32_t port;
} RegisterInfo;

#ifdef __cplusplus
}
#endif

#if defined(__i386__)
#include <stddef.h>
#ifdef __cplusplus
/* The macro picks the C++ or the C spelling, so the same layout checks compile in both languages. */
#define KELO_STATIC_ASSERT static_assert
#else
#define KELO_STATIC_ASSERT _Static_assert
#endif
#define KELO_RI_OFFSET(f, o) KELO_STATIC_ASSERT(offsetof(RegisterInfo, f) == (o), "RegisterInfo." #f)
/* 88 bytes is eight 4-byte words of header (32), the 32-byte value area and six 4-byte words of
   tail (24). */
KELO_STATIC_ASSERT(sizeof(RegisterInfo) == 88, "RegisterInfo is 88 bytes on i386");
KELO_STATIC_ASSERT(sizeof(RegisterInfoValue) == 32, "value area is 32 bytes");
KELO_RI_OFFSET(type, 0);
KELO_RI_OFFSET(index, 4);
KELO_RI_OFFSET(label, 8);
KELO_RI_OFFSET(name, 12);
KELO_RI_OFFSET(access, 16);
KELO_RI_OFFSET(level, 20);
KELO_RI_OFFSET(published, 24);
KELO_RI_OFFSET(id, 28);
KELO_RI_OFFSET(value, 32);
KELO_RI_OFFSET(value.group.children, 36);
KELO_RI_OFFSET(value.group.nextChildIndex, 40);
KELO_RI_OFFSET(value.u64.max, 40);
KELO_RI_OFFSET(value.u64.inc, 48);
KELO_RI_OFFSET(value.dbl.inc, 48);
KELO_RI_OFFSET(value.enumeration.entryLabels, 36);
KELO_RI_OFFSET(value.enumeration.entryValues, 40);
KELO_RI_OFFSET(value.enumeration.entryNames, 52);
KELO_RI_OFFSET(value.string.defaultText, 36);
KELO_RI_OFFSET(value.u32Field.elementCount, 40);
KELO_RI_OFFSET(value.u32Field.reserved, 44);
KELO_RI_OFFSET(value.u32Field.initial, 48);
KELO_RI_OFFSET(value.dblField.elementCount, 48);
KELO_RI_OFFSET(value.dblField.reserved, 52);
KELO_RI_OFFSET(value.dblField.initial, 56);
KELO_RI_OFFSET(next, 64);
KELO_RI_OFFSET(prev, 68);
KELO_RI_OFFSET(depth, 72);
KELO_RI_OFFSET(parentLabel, 76);
KELO_RI_OFFSET(unit, 80);
KELO_RI_OFFSET(port, 84);
#undef KELO_RI_OFFSET
#undef KELO_STATIC_ASSERT
#endif

#endif
