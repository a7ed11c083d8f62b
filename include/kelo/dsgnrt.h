/* Design runtime library: loads a design image and answers questions about it. */
#ifndef KELO_DSGNRT_H
#define KELO_DSGNRT_H

#include <stddef.h>
#include "kelo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

fpga_design* HapLoadDesignFromBuffer(const void* data, size_t size, int flags);
fpga_design* HapLoadHapFileWithType(const char* fileName, int type, int flags);
void HapUnloadHapFile(fpga_design* design);
/* Event `index` from 0, null past the last one. */
const HapEvent* HapGetEvent(fpga_design* design, int index);
/* Registers are numbered from 1 to HapGetNrOfRegister. */
int HapGetNrOfRegister(fpga_design* design);
const char* HapGetRegisterName(fpga_design* design, int number);
int HapGetRegisterByName(fpga_design* design, const char* name);
int HapGetRegisterBitRange(fpga_design* design, int id);
/* 0: read-only, otherwise writable. */
int HapGetRegisterDirection(fpga_design* design, int id);

#ifdef __cplusplus
}
#endif

#endif
