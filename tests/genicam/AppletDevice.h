// A GenICam device whose registers are one DMA port of a started plug-in.
//
// The port's GenApi document addresses every feature's register by the
// parameter's id and tells its kind by the register's length: 4 bytes an
// integer or an enumeration's entry value, 8 bytes a double, 4096 bytes a
// text. A register access of the client becomes the plug-in's typed read or
// write of that id on the port, with the value type that length implies.
#pragma once

#include <arv.h>

#include <string>

#include "TestHost.h"

G_BEGIN_DECLS
#define KELO_TYPE_APPLET_DEVICE (kelo_applet_device_get_type())
G_DECLARE_FINAL_TYPE(KeloAppletDevice, kelo_applet_device, KELO, APPLET_DEVICE, ArvDevice)
G_END_DECLS

namespace kelo::test {

// What the plug-in answered to the device's last register access.
struct RegisterAccess {
    const char* entry = "";  // "Fg_getParameterWithType" or "Fg_setParameterWithType"
    int id = 0;
    int code = 0;
};

// A device on `port` of `applet` described by `xml` (the port's document);
// the client (its ArvGc) is made from the same document. Released with
// g_object_unref.
KeloAppletDevice* appletDeviceNew(TestHost& applet, unsigned port, const std::string& xml);
ArvGc* appletDeviceGenicam(KeloAppletDevice* device);
RegisterAccess appletDeviceLastAccess(KeloAppletDevice* device);

}  // namespace kelo::test
