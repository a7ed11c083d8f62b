/*
 * Implements the ArvDevice subclass declared in AppletDevice.h as a GObject type. Every register
 * or memory access from the Aravis client goes through locate, which turns the address into a
 * parameter id and the length into a value type. The access then becomes the plug-in's typed get
 * or set on the device's port, and answer records the outcome in last and turns a non-zero code
 * into a GError. The XML text and the ArvGc built from it live in the instance: the ArvGc is
 * released in dispose and the string in finalize.
 */
#include "AppletDevice.h"

#include <cstring>
#include <string>

struct _KeloAppletDevice {
    ArvDevice parent;
    // Not owned: the TestHost must outlive the device.
    kelo::test::TestHost* applet;
    unsigned port;
    // Held by pointer because GObject allocates the instance without running C++ constructors; it
    // is created in init and deleted in finalize.
    std::string* xml;
    // Owned, and built from xml in appletDeviceNew.
    ArvGc* genicam;
    // Overwritten by every access that reaches the plug-in, successful or not; an access that
    // locate refuses leaves it unchanged.
    kelo::test::RegisterAccess last;
};

G_DEFINE_TYPE(KeloAppletDevice, kelo_applet_device, ARV_TYPE_DEVICE)

namespace {

using kelo::test::RegisterAccess;

// The value type a register of this length is exchanged in.
bool valueType(guint32 size, FgParamTypes& type) {
    switch (size) {
    case 4: type = FG_PARAM_TYPE_INT32_T; return true;
    case 8: type = FG_PARAM_TYPE_DOUBLE; return true;
    case 4096: type = FG_PARAM_TYPE_CHAR_PTR; return true;
    // Any other length, such as 2 or 16 bytes, has no parameter register.
    default: return false;
    }
}

// A register address is a parameter id: a 32-bit signed number.
bool parameterId(guint64 address, int& id) {
    // An address above G_MAXINT32, for example 0x80000000, would turn negative in an int, so it is
    // refused.
    if (address > guint64(G_MAXINT32)) return false;
    id = int(address);
    return true;
}

gboolean refuse(GError** error, ArvDeviceError code, const std::string& message) {
    g_set_error_literal(error, ARV_DEVICE_ERROR, code, message.c_str());
    return FALSE;
}

// The parameter and value type of a register; an error for any other access.
bool locate(guint64 address, guint32 size, int& id, FgParamTypes& type, GError** error) {
    if (parameterId(address, id) && valueType(size, type)) return true;
    return refuse(error, ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_ADDRESS,
                  "no parameter register at " + std::to_string(address) + " of length " + std::to_string(size));
}

gboolean answer(KeloAppletDevice* self, const char* entry, int id, int code, GError** error) {
    // Recorded before the code is checked, so a refused write can still be matched by feature and
    // code afterwards.
    self->last = RegisterAccess{entry, id, code};
    if (code == 0) return TRUE;
    return refuse(error, ARV_DEVICE_ERROR_PROTOCOL_ERROR,
                  std::string(entry) + "(id " + std::to_string(id) + ", port " + std::to_string(self->port) +
                      ") answered " + std::to_string(code));
}

gboolean readMemory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError** error) {
    KeloAppletDevice* self = KELO_APPLET_DEVICE(device);
    int id = 0;
    FgParamTypes type{};
    if (!locate(address, size, id, type, error)) return FALSE;
    // Zeroing first makes any bytes the plug-in leaves untouched read as 0; a shorter text written
    // into the 4096 bytes therefore stays terminated.
    std::memset(buffer, 0, size);
    const int code = self->applet->x().Fg_getParameterWithType(self->applet->fg(), id, buffer, self->port, type);
    return answer(self, "Fg_getParameterWithType", id, code, error);
}

gboolean writeMemory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError** error) {
    KeloAppletDevice* self = KELO_APPLET_DEVICE(device);
    int id = 0;
    FgParamTypes type{};
    if (!locate(address, size, id, type, error)) return FALSE;
    // A text register holds the text padded with zeros; a full one has no
    // terminator of its own.
    std::string text;
    const void* value = buffer;
    if (type == FG_PARAM_TYPE_CHAR_PTR) {
        // strnlen stops at the first zero or after size bytes, and c_str then supplies the
        // terminator the text needs.
        text.assign(static_cast<const char*>(buffer), strnlen(static_cast<const char*>(buffer), size));
        value = text.c_str();
    }
    const int code = self->applet->x().Fg_setParameterWithType(self->applet->fg(), id, value, self->port, type);
    return answer(self, "Fg_setParameterWithType", id, code, error);
}

gboolean readRegister(ArvDevice* device, guint64 address, guint32* value, GError** error) {
    // Always 4 bytes, so register accesses are exchanged as FG_PARAM_TYPE_INT32_T.
    return readMemory(device, address, sizeof *value, value, error);
}

gboolean writeRegister(ArvDevice* device, guint64 address, guint32 value, GError** error) {
    return writeMemory(device, address, sizeof value, &value, error);
}

const char* genicamXml(ArvDevice* device, size_t* size) {
    KeloAppletDevice* self = KELO_APPLET_DEVICE(device);
    *size = self->xml->size();
    // The pointer stays valid while the device and its xml string live.
    return self->xml->c_str();
}

ArvGc* genicam(ArvDevice* device) { return KELO_APPLET_DEVICE(device)->genicam; }

void dispose(GObject* object) {
    KeloAppletDevice* self = KELO_APPLET_DEVICE(object);
    // g_clear_object also sets the field to null, so a repeated dispose does not unref the ArvGc
    // twice.
    g_clear_object(&self->genicam);
    G_OBJECT_CLASS(kelo_applet_device_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    delete KELO_APPLET_DEVICE(object)->xml;
    G_OBJECT_CLASS(kelo_applet_device_parent_class)->finalize(object);
}

}  // namespace

static void kelo_applet_device_init(KeloAppletDevice* self) {
    self->applet = nullptr;
    self->port = 0;
    // GObject zero-fills the instance, but xml needs a real std::string before appletDeviceNew
    // assigns to it.
    self->xml = new std::string;
    self->genicam = nullptr;
    self->last = {};
}

static void kelo_applet_device_class_init(KeloAppletDeviceClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->dispose = dispose;
    object->finalize = finalize;
    ArvDeviceClass* device = ARV_DEVICE_CLASS(klass);
    device->get_genicam_xml = genicamXml;
    device->get_genicam = genicam;
    // Register and memory entries both end in locate, so they share one address map.
    device->read_memory = readMemory;
    device->write_memory = writeMemory;
    device->read_register = readRegister;
    device->write_register = writeRegister;
}

namespace kelo::test {

KeloAppletDevice* appletDeviceNew(TestHost& applet, unsigned port, const std::string& xml) {
    auto* device = static_cast<KeloAppletDevice*>(g_object_new(KELO_TYPE_APPLET_DEVICE, nullptr));
    device->applet = &applet;
    device->port = port;
    *device->xml = xml;
    // The text is stored in the device first; the client is given this device, so its register
    // accesses come back through readMemory and writeMemory.
    device->genicam = arv_gc_new(ARV_DEVICE(device), device->xml->data(), device->xml->size());
    return device;
}

ArvGc* appletDeviceGenicam(KeloAppletDevice* device) { return device->genicam; }

// Returned by value; entry points at a string literal, so it stays valid after later accesses.
RegisterAccess appletDeviceLastAccess(KeloAppletDevice* device) { return device->last; }

}  // namespace kelo::test
