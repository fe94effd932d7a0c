// OpenSSL: lifetime, settings, the module and its errors.

#include "utilities/utilitiesdll/crypto/OpenSSL.h"

#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/crypto/internal/CryptoModule.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>

OpenSSL::OpenSSL(bool randomSalt, bool emitSalt, int iterations)
    : m_oSettings{.randomSaltWanted = randomSalt, .emitSalt = emitSalt, .iterations = iterations}
{
}

// saltPresent is set here because SetSalt returns early for a null salt and would leave it off;
// the eight zero bytes then still count as a salt.
OpenSSL::OpenSSL(const unsigned char* salt, int saltLength, int iterations)
    : m_oSettings{.resetSaltAtCleanup = false, .iterations = iterations, .saltPresent = true}
{
    SetSalt(salt, saltLength);
}

OpenSSL::OpenSSL(OpenSSL& source)
{
    *this = source;
}

OpenSSL& OpenSSL::operator=(OpenSSL& source)
{
    if (this == &source)
        return *this;
    // Frees this object's strings and context while its own module is still held. It also clears
    // m_bErrorStringsLoaded, which is not copied, so this object loads the strings again when it
    // needs them.
    UnloadLibrary();
    m_poModule = source.m_poModule;
    // The source loses its context, so its next piece counts as the first of a new message.
    m_poContext = std::move(source.m_poContext);
    m_oSettings = source.m_oSettings;
    m_oError = source.m_oError;
    return *this;
}

OpenSSL::~OpenSSL()
{
    UnloadLibrary();
}

void OpenSSL::UsePseudoRandom(bool use)
{
    m_oSettings.pseudoRandom = use;
}

void OpenSSL::SetEmitSaltWithEncryptedData(bool emit)
{
    m_oSettings.emitSalt = emit;
}

void OpenSSL::SetSalt(const void* salt, int length)
{
    // Clearing first pads a short salt: three bytes are followed by five zeros. A null or empty
    // salt zeroes the bytes but leaves both flags as they were.
    m_oSettings.salt = {};
    if (!salt || length <= 0)
        return;
    std::copy_n(static_cast<const BYTE*>(salt), std::min<size_t>(length, kuSaltBytes), m_oSettings.salt.begin());
    m_oSettings.saltPresent = true;
    m_oSettings.randomSaltWanted = false;
}

void OpenSSL::GetSaltValueUsedForEncryption(ByteBuffer& out) const
{
    out.setWithLpbyte(m_oSettings.salt.data(), kuSaltBytes);
}

bool OpenSSL::InitializeLibrary()
{
    return CatchAndReport(L"OpenSSL::InitializeLibrary", false, [&] {
        if (!m_poModule)
            m_poModule = CryptoModule::Load();
        // Read directly after the load, before another system call can replace the code. A module
        // that loads but is not bound gives false without an error recorded here.
        if (const DWORD error = ::GetLastError(); !m_poModule && error != ERROR_SUCCESS)
            m_oError = {.code = error, .fromSystem = true};
        return IsBound();
    });
}

void OpenSSL::UnloadLibrary()
{
    // Must come before the module is released, since freeing the error strings calls into it.
    AES_Cleanup();
    m_poModule.reset();
}

HMODULE OpenSSL::GetModule() const
{
    return m_poModule ? m_poModule->Handle() : nullptr;
}

bool OpenSSL::EnableFIPS()
{
    // A mode that is already on is left alone. Succeeded fetches the error of a failed switch
    // before the mode is switched off again.
    return IsBound() && CatchAndReport(L"OpenSSL::EnableFIPS", false, [&] {
               if (m_poModule->FIPS_mode() || Succeeded(m_poModule->FIPS_mode_set(TRUE)))
                   return true;
               // After a failed switch the module refuses all work until the mode is switched off.
               m_poModule->FIPS_mode_set(FALSE);
               return false;
           });
}

unsigned int OpenSSL::GetError(bool reset)
{
    return (reset ? std::exchange(m_oError, {}) : m_oError).code;
}

CVString OpenSSL::GetOpenSSLErrorString()
{
    return CatchAndReport(L"OpenSSL::GetOpenSSLErrorString", CVString(), [&] {
        // A system error is put into words without the module, so a failed load can be explained
        // too.
        if (m_oError.fromSystem)
            return VorlaUtilities::FormatLastErrorDisplayString(m_oError.code, false);
        if (!IsBound())
            return CVString();
        if (!std::exchange(m_bErrorStringsLoaded, true))
            m_poModule->ERR_load_crypto_strings();
        // The module's own buffer is shared by all threads.
        constexpr size_t kuLongestErrorText = 256;
        char text[kuLongestErrorText]{};
        return CVString(m_poModule->ERR_error_string(m_oError.code, text));
    });
}

void OpenSSL::AES_Cleanup()
{
    // The flag is only set while a module is bound, and UnloadLibrary clears it before letting the
    // module go, so the pointer is valid here.
    if (std::exchange(m_bErrorStringsLoaded, false))
        m_poModule->ERR_free_strings();
    m_poContext.reset();
    if (m_oSettings.resetSaltAtCleanup)
    {
        m_oSettings.salt = {};
        m_oSettings.saltPresent = false;
        m_oSettings.randomSaltWanted = true;
    }
}

bool OpenSSL::IsBound() const
{
    return m_poModule && m_poModule->IsBound();
}

// Passes on the outcome of a call of the module, and records its error.
bool OpenSSL::Succeeded(bool success)
{
    // Takes the code from the module's error queue, so the module must be loaded. A success leaves
    // an earlier error in place.
    if (!success)
        m_oError = {.code = m_poModule->ERR_get_error(), .fromSystem = false};
    return success;
}
