/* Value types and records exchanged between host, applets and platform. */
#ifndef KELO_TYPES_H
#define KELO_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The value-type codes known to the applets and the host library. */
enum FgParamTypeCodes {
    FG_PARAM_TYPE_INT32_T = 1,
    FG_PARAM_TYPE_UINT32_T = 2,
    FG_PARAM_TYPE_INT64_T = 3,
    FG_PARAM_TYPE_UINT64_T = 4,
    FG_PARAM_TYPE_DOUBLE = 5,
    FG_PARAM_TYPE_CHAR_PTR = 6,
    FG_PARAM_TYPE_SIZE_T = 7,
    FG_PARAM_TYPE_CHAR_PTR_PTR = 22,
    FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS = 4096,
    FG_PARAM_TYPE_STRUCT_FIELDPARAMINT = 4098
};

/* The longest text a text parameter holds, in bytes without its terminating
 * zero. Applets and the host keep such a text whole up to this length (in a
 * buffer of KELO_TEXT_MAX_LENGTH + 1 bytes); an applet refuses a longer one. */
#define KELO_TEXT_MAX_LENGTH 4095

/* The value-type code passed with every typed parameter call. It crosses
 * the interface as a plain 32-bit integer: a caller may pass any value, and
 * a code outside the list above is refused or ignored by the callee, never
 * held in an enumeration that cannot represent it. */
typedef int32_t FgParamTypes;

/* One 32-bit element of an array parameter. */
typedef struct FieldParameterInt_s {
    int32_t value;
    uint32_t index;
} FieldParameterInt_s;

/* One double element of an array parameter. */
typedef struct FieldParameterDouble_s {
    double value;
    uint32_t index;
} FieldParameterDouble_s;

/* A run of elements of an array parameter; `vtype` uses the FgParamTypes
 * codes 1..5 for the element width. */
typedef struct FieldParameterAccess {
    int32_t vtype;
    uint32_t index;
    uint32_t count;
    union {
        int32_t* p_int32_t;
        uint32_t* p_uint32_t;
        int64_t* p_int64_t;
        uint64_t* p_uint64_t;
        double* p_double;
        void* p;
    };
} FieldParameterAccess;

/* One lookup-table channel as exchanged with the lookup-table file format. */
typedef struct LookupTable_s {
    int32_t* values;
    int32_t id;
    uint32_t nrOfElements;
    int32_t format;
    uint8_t number;
} LookupTable_s;

/* A table of doubles exchanged with the knee-table file format. */
typedef struct KneeLookupTable_s {
    double* values;
    uint32_t nrOfElements;
} KneeLookupTable_s;

/* The host's frame-grabber handle: only the first word is shared. The host
 * keeps the applet object there; the rest of the record is the host's own. */
typedef struct Fg_Struct_s {
    void* applet;
} Fg_Struct_s;

/* Opaque handles: the applet only stores them and hands them back. */
typedef struct QORdevice QORdevice;
typedef struct fpga_design fpga_design;
typedef struct ShadingMaster ShadingMaster;

/* A design event as the design runtime describes it. */
typedef struct HapEvent {
    int32_t id;
    const char* name;
    int32_t reserved;
    int32_t kind; /* 1: published under its own name */
} HapEvent;

#ifdef __cplusplus
}
#endif

#endif
