// OpenSSL: salts, keys, encryption and decryption.

#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/crypto/internal/CryptoModule.h"
#include "utilities/utilitiesdll/crypto/OpenSSL.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr std::array<BYTE, 8> kabyHeaderMark = {'S', 'a', 'l', 't', 'e', 'd', '_', '_'};
// Only its address is used: it gives a span of no bytes a pointer that is not null.
constexpr BYTE kbyNothing = 0;

// The most that the module may write for any cipher.
constexpr size_t kuKeyBytes = 64;
constexpr size_t kuIvBytes = 16;
// Two such blocks are kept free below INT_MAX, so a piece's length and its output both fit in an
// int.
constexpr size_t kuBlockBytes = 32;

// The module counts its output in an int.
constexpr size_t kuLongestPiece = INT_MAX - 2 * kuBlockBytes;

// The destructor wipes the key and the IV on each way out of SetUp, with a call that the compiler
// may not drop as a dead store.
struct KeyMaterial
{
    BYTE key[kuKeyBytes]{};
    BYTE iv[kuIvBytes]{};

    ~KeyMaterial() { ::SecureZeroMemory(this, sizeof(*this)); }
};

// A null pointer or a negative length gives a span without an address, which ProcessPiece and
// Transform refuse. A valid pointer with length 0 keeps its address and counts as data.
std::span<const BYTE> DataOf(const BYTE* data, int length)
{
    return data && length >= 0 ? std::span(data, length) : std::span<const BYTE>();
}

std::span<const BYTE> DataOf(const ByteBuffer& data)
{
    // Without this an empty buffer might still have an address and pass as data.
    return data.empty() ? std::span<const BYTE>() : std::span(data);
}

// For where having no bytes is not the same as having no data.
std::span<const BYTE> PossiblyEmpty(std::span<const BYTE> bytes)
{
    return bytes.empty() ? std::span(&kbyNothing, 0) : bytes;
}

ByteBuffer AnsiBytes(const CVString& text)
{
    return ByteBuffer().appendAscii(text);
}

// The outer edge of an operation. Out is touched last, since the input may lie in it.
template <class Action>
bool Deliver(const RaiseSite& site, ByteBuffer& out, Action&& action)
{
    // The result is complete before out changes, so out may be the very buffer that the action
    // reads.
    auto result = CatchAndReport(site, std::optional<ByteBuffer>(), action);
    out = result ? std::move(*result) : ByteBuffer();
    return result.has_value();
}

} // namespace

ByteBuffer OpenSSL::EncryptString(const CVString& passPhrase, const CVString& text)
{
    ByteBuffer out;
    Deliver(L"OpenSSL::EncryptString", out, [&] {
        // Drops a message in progress, so that this text counts as a first piece and gets its own
        // key.
        m_poContext.reset();
        // An empty text is allowed and gives one block of padding, 16 bytes, after any header. The
        // temporary behind the span lives until ProcessPiece returns.
        return ProcessPiece(Direction::Encrypt, PossiblyEmpty(AnsiBytes(text)), AnsiBytes(passPhrase), true);
    });
    return out;
}

ByteBuffer OpenSSL::DecryptString(const CVString& passPhrase, const ByteBuffer& data)
{
    ByteBuffer out;
    Deliver(L"OpenSSL::DecryptString", out, [&] {
        // As in EncryptString, but here empty data is refused.
        m_poContext.reset();
        return ProcessPiece(Direction::Decrypt, DataOf(data), AnsiBytes(passPhrase), true);
    });
    return out;
}

bool OpenSSL::EncryptByteBuffer(const unsigned char* data, int length, ByteBuffer& out, const CVString& passPhrase,
                                bool last)
{
    return Deliver(L"OpenSSL::EncryptByteBuffer", out,
                   [&] { return ProcessPiece(Direction::Encrypt, DataOf(data, length), AnsiBytes(passPhrase), last); });
}

bool OpenSSL::EncryptByteBuffer(const ByteBuffer& data, ByteBuffer& out, const CVString& passPhrase, bool last)
{
    return Deliver(L"OpenSSL::EncryptByteBuffer", out,
                   [&] { return ProcessPiece(Direction::Encrypt, DataOf(data), AnsiBytes(passPhrase), last); });
}

bool OpenSSL::DecryptByteBuffer(const unsigned char* data, int length, ByteBuffer& out, const CVString& passPhrase,
                                bool last)
{
    return Deliver(L"OpenSSL::DecryptByteBuffer", out,
                   [&] { return ProcessPiece(Direction::Decrypt, DataOf(data, length), AnsiBytes(passPhrase), last); });
}

bool OpenSSL::DecryptByteBuffer(const ByteBuffer& data, ByteBuffer& out, const CVString& passPhrase, bool last)
{
    return Deliver(L"OpenSSL::DecryptByteBuffer", out,
                   [&] { return ProcessPiece(Direction::Decrypt, DataOf(data), AnsiBytes(passPhrase), last); });
}

bool OpenSSL::DecryptByteBuffer(const unsigned char* data, int length, ByteBuffer& out, const ByteBuffer& passPhrase,
                                bool last)
{
    // These pass phrase bytes are used as they are, without the conversion that the text overloads
    // make.
    return Deliver(L"OpenSSL::DecryptByteBuffer", out,
                   [&] { return ProcessPiece(Direction::Decrypt, DataOf(data, length), passPhrase, last); });
}

bool OpenSSL::AES_Initialize(const unsigned char* passPhrase, int length, bool decrypt, bool enableFips)
{
    return CatchAndReport(L"OpenSSL::AES_Initialize", false, [&] {
        const Data bytes = DataOf(passPhrase, length);
        // DataOf gives an empty span for bad arguments, so the sizes differ for null with length 5
        // (0 and 5) or for length -1. Null with length 0 passes, as an empty pass phrase.
        return std::ssize(bytes) == length &&
               SetUp(bytes, decrypt ? Direction::Decrypt : Direction::Encrypt, enableFips);
    });
}

bool OpenSSL::AES_Encrypt(const unsigned char* data, int length, ByteBuffer& out, bool first, bool last)
{
    // The direction is not remembered from AES_Initialize, so the caller must set up for the one
    // used here. The context outlives the last piece until AES_Cleanup.
    return Deliver(L"OpenSSL::AES_Encrypt", out,
                   [&] { return Transform(Direction::Encrypt, DataOf(data, length), first, last); });
}

bool OpenSSL::AES_Encrypt(const ByteBuffer& data, ByteBuffer& out, bool first, bool last)
{
    return Deliver(L"OpenSSL::AES_Encrypt", out,
                   [&] { return Transform(Direction::Encrypt, DataOf(data), first, last); });
}

ByteBuffer OpenSSL::AES_Encrypt(const ByteBuffer& data, bool first, bool last)
{
    ByteBuffer out;
    // The outcome is dropped; a failure shows as an empty buffer.
    AES_Encrypt(data, out, first, last);
    return out;
}

bool OpenSSL::AES_Decrypt(const unsigned char* data, int length, ByteBuffer& out, bool first, bool last)
{
    return Deliver(L"OpenSSL::AES_Decrypt", out,
                   [&] { return Transform(Direction::Decrypt, DataOf(data, length), first, last); });
}

bool OpenSSL::AES_Decrypt(const ByteBuffer& data, ByteBuffer& out, bool first, bool last)
{
    return Deliver(L"OpenSSL::AES_Decrypt", out,
                   [&] { return Transform(Direction::Decrypt, DataOf(data), first, last); });
}

ByteBuffer OpenSSL::AES_Decrypt(const ByteBuffer& data, bool first, bool last)
{
    ByteBuffer out;
    AES_Decrypt(data, out, first, last);
    return out;
}

OpenSSL::Result OpenSSL::ProcessPiece(Direction direction, Data data, const ByteBuffer& passPhrase, bool last)
{
    // Refused before the guard exists, so a message in progress keeps its key and salt.
    if (!data.data() || !InitializeLibrary())
        return std::nullopt;
    // Once past the checks, the last piece ends the message whether it succeeds or fails; the key
    // is gone and the next piece starts anew.
    const win32::ScopeExit cleanUp([&] {
        if (last)
            AES_Cleanup();
    });

    // A context exists only between the pieces of a message, so it tells a first piece from a
    // later one. The pass phrase of later pieces is ignored.
    const bool first = !m_poContext;
    if (first)
    {
        // The salt must be known before SetUp, because the key and the IV are derived from it.
        if (direction == Direction::Decrypt)
            data = ReadHeader(data);
        else if (m_oSettings.randomSaltWanted)
            DrawSalt();
        if (!SetUp(passPhrase, direction, true))
            return std::nullopt;
    }
    return Transform(direction, data, first, last);
}

// When the generator fails, the encryption goes on without salt and header.
void OpenSSL::DrawSalt()
{
    const auto generate = m_oSettings.pseudoRandom ? m_poModule->RAND_pseudo_bytes : m_poModule->RAND_bytes;
    BYTE salt[kuSaltBytes]{};
    // Only a value above 0 counts: RAND_pseudo_bytes gives 0 for bytes that are not
    // cryptographically strong, and -1 when it is not supported. SetSalt also stops another salt
    // being drawn before the next cleanup.
    if (Succeeded(generate(salt, kuSaltBytes) > 0))
        SetSalt(salt, kuSaltBytes);
}

// Returns what follows the header, if there is one. A salt that the caller has set wins over the header's.
OpenSSL::Data OpenSSL::ReadHeader(Data data)
{
    constexpr size_t kuHeaderBytes = kabyHeaderMark.size() + kuSaltBytes;
    // The size is tested first, so that taking the mark stays within the data. Data without a
    // header is decrypted from its first byte.
    if (data.size() < kuHeaderBytes || !std::ranges::equal(data.first(kabyHeaderMark.size()), kabyHeaderMark))
        return data;
    if (!m_oSettings.saltPresent)
        SetSalt(&data[kabyHeaderMark.size()], kuSaltBytes);
    // The 16 header bytes are skipped even when their salt is not used. A piece that is only a
    // header leaves an empty span that still has an address.
    return data.subspan(kuHeaderBytes);
}

bool OpenSSL::SetUp(Data passPhrase, Direction direction, bool enableFips)
{
    if (!IsBound())
        return false;
    // The old key goes first, so after a failure there is no context and Transform refuses to
    // work.
    m_poContext.reset();
    const CryptoModule::Cipher* const cipher = m_poModule->EVP_aes_256_cbc();
    const CryptoModule::Digest* const digest = m_poModule->EVP_sha256();
    if (!Succeeded(cipher && digest))
        return false;
    // Failing to enter FIPS mode does not stop the setup, but its error stays recorded, so
    // GetError can give a code after a success.
    if (enableFips)
        EnableFIPS();

    // Given a null pass phrase, the module reports success and leaves the key all zeros.
    passPhrase = PossiblyEmpty(passPhrase);
    KeyMaterial derived;
    // Null makes the module derive the key from the pass phrase alone.
    const BYTE* const salt = m_oSettings.saltPresent ? m_oSettings.salt.data() : nullptr;
    // The key takes 32 bytes and the IV 16. SHA-256 gives 32 at a time, so two rounds are chained
    // and the second is used by half.
    if (!Succeeded(m_poModule->EVP_BytesToKey(cipher, digest, salt, passPhrase.data(),
                                              static_cast<int>(passPhrase.size()), m_oSettings.iterations, derived.key,
                                              derived.iv)))
        return false;

    auto context = std::make_unique<CipherContext>(m_poModule);
    const auto& steps = direction == Direction::Encrypt ? m_poModule->encryption : m_poModule->decryption;
    // The context now holds its own key and IV, so the derived copies can be wiped.
    if (!Succeeded(steps.Init(context->Get(), cipher, nullptr, derived.key, derived.iv)))
        return false;
    m_poContext = std::move(context);
    return true;
}

OpenSSL::Result OpenSSL::Transform(Direction direction, Data data, bool first, bool last)
{
    // Also catches single steps called without a successful AES_Initialize.
    if (!m_poContext || !data.data() || data.size() > kuLongestPiece)
        return std::nullopt;

    ByteBuffer header;
    // The order matters: emitSalt is switched off only when the other conditions hold and the
    // header is really written.
    if (direction == Direction::Encrypt && first && m_oSettings.saltPresent &&
        std::exchange(m_oSettings.emitSalt, false))
        header.appendLpbyte(kabyHeaderMark.data(), kabyHeaderMark.size())
            .appendLpbyte(m_oSettings.salt.data(), kuSaltBytes);

    Result result = RunCipher(direction, data, std::move(header), first, last);
    // One piece among several may rightly give nothing, as the module holds a block back.
    if (result && result->empty() && first && last)
        return std::nullopt;
    return result;
}

// Appends to out. A first piece starts again from the key and the IV.
OpenSSL::Result OpenSSL::RunCipher(Direction direction, Data data, ByteBuffer out, bool first, bool last)
{
    const auto& steps = direction == Direction::Encrypt ? m_poModule->encryption : m_poModule->decryption;
    CryptoModule::Context* const context = m_poContext->Get();
    // Output goes behind the header. With 20 bytes to encrypt after a 16-byte header, start is 16
    // and the buffer grows to 16 + 20 + 32 = 68.
    const size_t start = out.size();
    // One block may be left over from the piece before, and one is padding.
    out.resize(start + data.size() + 2 * m_poModule->EVP_CIPHER_CTX_block_size(context));

    int updated = 0;
    int finished = 0;
    // Each step runs only if the one before succeeded. Init with nulls goes back to the stored key
    // and IV; Final writes behind what Update wrote, and when decrypting it is the step that
    // checks the padding.
    if (!Succeeded((!first || steps.Init(context, nullptr, nullptr, nullptr, nullptr)) &&
                   steps.Update(context, &out[start], &updated, data.data(), static_cast<int>(data.size())) &&
                   (!last || steps.Final(context, &out[start + updated], &finished))))
        return std::nullopt;
    // Cuts the buffer to what was written: in the example Update and Final give 16 bytes each, so
    // 48 remain.
    out.resize(start + updated + finished);
    return out;
}
