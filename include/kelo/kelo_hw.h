/* Hardware access library: direct access to design registers. 0 is success. */
#ifndef KELO_HW_H
#define KELO_HW_H

#include <stdint.h>
#include "kelo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

int KeloRegisterWrite(QORdevice* board, unsigned int reg, uint64_t value);
int KeloRegisterRead(QORdevice* board, unsigned int reg, uint64_t* value);

#ifdef __cplusplus
}
#endif

#endif
