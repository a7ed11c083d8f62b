// Abstract base of every applet object. It binds the host SDK library by
// name, owns the design and the description records, keeps the object's
// last error and passes design-parameter calls through to the host.
//
// The host reaches the object through the first word of its Fg_Struct_s and
// calls the virtual operations below; their order is the object's binary
// interface and must not change.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "description/ParameterRecordIndex.h"
#include "kelo/fg_api.h"
#include "kelo/register_info.h"
#include "kelo/types.h"
#include "platform/CriticalSection.h"
#include "wrapper/FgEntryTable.h"
#include "wrapper/Fg_Error.h"

namespace kelo::tools::logging {
class Logger;
}
class Fg_ConfigFileParser;
class Fg_ParameterInfo;
struct FgQorWrapperPrivate;

class FgQorWrapper {
public:
    explicit FgQorWrapper(int ports);
    FgQorWrapper(const FgQorWrapper&) = delete;
    FgQorWrapper& operator=(const FgQorWrapper&) = delete;

    // --- virtual operations, in table order ---
    virtual kelo::tools::logging::Logger* getDefaultLogger();
    virtual bool loadConfig(Fg_ConfigFileParser& parser) = 0;
    virtual void saveConfig(Fg_ConfigFileParser& parser) = 0;
    virtual int processChannelToDma(int channel, int dma) = 0;
    virtual int mapDmaToFormat(int dma) = 0;
    virtual int setDmaAlignment(int dma, int alignment) = 0;
    virtual int getDmaAlignment(int dma) = 0;
    virtual ~FgQorWrapper();
    virtual void createUserParameters() = 0;
    virtual int Fg_setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type) = 0;
    virtual int Fg_getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type) = 0;
    virtual int Fg_freeParameterString(int id, void* value, unsigned int dmaIndex, FgParamTypes type) = 0;
    virtual int Fg_getParameterIdByName(const char* name) = 0;
    virtual const char* Fg_getParameterName(int index) = 0;
    virtual int Fg_getParameterId(int index) = 0;
    virtual int Fg_getParameterCount() = 0;
    virtual int Fg_saveConfig(Fg_Struct_s* fg, const char* file);
    virtual int Fg_loadConfig(Fg_Struct_s* fg, const char* file);
    virtual int Fg_getParameterInfoXML(Fg_Struct_s* fg, int port, char* buffer, size_t* size);
    virtual ShadingMaster* Fg_AllocShading(int set, int dmaIndex);
    virtual int Fg_FreeShading(ShadingMaster* shading);
    virtual int Shad_SetSubValueLine(ShadingMaster* shading, int x, int channel, float sub);
    virtual int Shad_SetMultValueLine(ShadingMaster* shading, int x, int channel, float mult);
    virtual int Shad_SetFixedPatternNoiseLine(ShadingMaster* shading, int x, int channel, int on);
    virtual int Shad_GetMaxLine(ShadingMaster* shading);
    virtual int Shad_GetAccess(ShadingMaster* shading);
    virtual int Shad_FreeAccess(ShadingMaster* shading);
    virtual int Shad_WriteActLine(ShadingMaster* shading, int line);
    virtual uint64_t Fg_getEventMask(const char* name);
    virtual const char* Fg_getEventName(uint64_t mask);
    virtual const char* getManufacturer() = 0;
    virtual const char* getCameraType() = 0;
    virtual const char* getCameraVersion() = 0;
    virtual int getAppletID() = 0;

    // --- binding and start-up ---
    // Opens the host library and binds its entry points: 0, or -2031.
    int initializeDllFunctions(const char* path);
    // Creates the inner host handle: 0, or the failure code (never 0 on
    // failure: a host that reports no error gives -100).
    int runFgInit(const char* designName, QORdevice* board, fpga_design* design, int flags);
    // From here on the object owns the design.
    void initHandles(QORdevice* board, fpga_design* design);
    // Releases the inner host handle through the host's Fg_FreeGrabber: its
    // result, or 0 when there is no handle or no such entry.
    int releaseHostHandle();

    // --- accessors ---
    const FgEntryTable& wrapperFg() const;
    Fg_Struct_s* hostlibFg() const;
    QORdevice* boardHandle() const;
    fpga_design* designHandle() const;
    Fg_Error& fgError();
    Fg_ParameterInfo& parameterInfo();
    RegisterInfo* Fg_getParameterInfo(int port) const;
    // A non-null argument replaces the process-wide handle; the stored one
    // is returned (the most recent successful start-up's).
    static QORdevice* accessDeviceHandle(QORdevice* board);
    static fpga_design* accessDesignHandle(fpga_design* design);

    // --- error state ---
    int setError(int code);
    int Fg_getLastErrorNumber() const;
    // The host's last error for the inner handle, or -12 without it.
    int Fg_getLastErrorNumberQor() const;

    // --- pass-through to the host (nothing stored; a missing host entry
    // answers -12, an id lookup 0, a tree query null) ---
    int getParameterIdByName(const char* name) const;
    int setUnwrappedParameter(int id, const void* value, unsigned int dmaIndex) const;
    int getUnwrappedParameter(int id, void* value, unsigned int dmaIndex) const;
    int setUnwrappedParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type) const;
    int getUnwrappedParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type) const;
    int freeUnwrappedParameterString(int id, void* value, unsigned int dmaIndex, FgParamTypes type) const;
    // The host's own save of the grabber configuration to `file`.
    int saveUnwrappedConfig(const char* file) const;
    RegisterInfo* getUnwrappedParameterInfo() const;

    // An empty file under /tmp: its name as a new[] array, or null.
    static char* createTempFile();
    // Unlinks the file and frees the name.
    static void deleteTempFile(char* name);

    // --- field cache: copies between an array held by the object and the
    // host's field-access records; the caller keeps index and count within
    // the array ---
    static void setFieldCache(int32_t* array, const FieldParameterInt_s* field);
    static void getFieldCache(const int32_t* array, FieldParameterInt_s* field);
    static void setFieldCache(void* array, const FieldParameterAccess* field);
    static void getFieldCache(const void* array, FieldParameterAccess* field);
    static void setFieldCache(double* array, const FieldParameterDouble_s* field);
    static void getFieldCache(const double* array, FieldParameterDouble_s* field);

protected:
    template <HostEntry E>
    typename HostEntrySignature<E>::type hostEntry() const {
        return wrapperFg().get<E>();
    }

private:
    std::atomic<kelo::tools::logging::Logger*> baseLogger{nullptr};
    std::unique_ptr<FgQorWrapperPrivate> d;

protected:
    // Serialises the calls on the object's parameters: the typed entries
    // hold it around every setter and getter, configuration save and load
    // around the whole file.
    kelo::templates::platform::CriticalSection parameterLock;
    // Per DMA port: SDK parameter id -> its description record (owned by
    // the Fg_ParameterInfo).
    ParameterRecordIndex paramInfoByPort;
    bool directRegisterAccessEnabled = false;
};
