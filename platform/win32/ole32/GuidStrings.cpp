// The text form of class and interface ids: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces
// and upper-case hexadecimal digits, the way the registry keeps them.
#include <objbase.h>

#include <array>
#include <optional>

namespace {

// Converts a GUID to its registry text and back. Both directions pass through one array of sixteen
// bytes in spelling order, so the walks over the text deal only with braces, dashes and digit
// pairs, not with field widths. spelled_bytes feeds spell, while parsed fills the bytes that
// guid_of turns into fields again. The exported functions check their arguments before handing
// over to spell or parsed. StringFromCLSID also allocates the text with CoTaskMemAlloc, so its
// caller must free it with CoTaskMemFree.
constexpr int guid_text_length = 38;
// Where the dashes fall in the text, braces counted.
constexpr std::array<int, 4> dash_places{9, 14, 19, 24};
constexpr char16_t hex_digits[] = u"0123456789ABCDEF";

// The sixteen bytes in the order the text spells them: the first three fields most significant
// byte first, the last eight as they lie.
std::array<unsigned char, 16> spelled_bytes(REFGUID guid)
{
    std::array<unsigned char, 16> bytes{};
    // The shifts are 24, 16, 8 and 0, so 0x20D04FE0 gives 20, D0, 4F, E0 whatever the byte order
    // of the machine.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(guid.Data1 >> (24 - 8 * i));
    bytes[4] = static_cast<unsigned char>(guid.Data2 >> 8);
    bytes[5] = static_cast<unsigned char>(guid.Data2);
    bytes[6] = static_cast<unsigned char>(guid.Data3 >> 8);
    bytes[7] = static_cast<unsigned char>(guid.Data3);
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(8 + i)] = guid.Data4[i];
    return bytes;
}

GUID guid_of(const std::array<unsigned char, 16> &bytes)
{
    GUID guid{};
    for (int i = 0; i < 4; ++i)
        guid.Data1 = (guid.Data1 << 8) | bytes[static_cast<std::size_t>(i)];
    guid.Data2 = static_cast<USHORT>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<USHORT>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[static_cast<std::size_t>(8 + i)];
    return guid;
}

bool is_dash_place(int place)
{
    for (int dash : dash_places)
        if (dash == place)
            return true;
    return false;
}

std::optional<unsigned> digit_value(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return static_cast<unsigned>(c - u'0');
    if (c >= u'A' && c <= u'F')
        return static_cast<unsigned>(c - u'A' + 10);
    if (c >= u'a' && c <= u'f')
        return static_cast<unsigned>(c - u'a' + 10);
    return std::nullopt;
}

// Writes 39 units, the closing NUL included, without checking for room: callers must have made
// sure of it.
void spell(REFGUID guid, LPOLESTR text)
{
    std::array<unsigned char, 16> bytes = spelled_bytes(guid);
    // Counts digits, not places, because dashes use up a place but no digit. Place 10, just after
    // the first dash, holds digit 8: the high half of byte 4.
    std::size_t next = 0;
    text[0] = u'{';
    for (int place = 1; place < guid_text_length - 1; ++place) {
        if (is_dash_place(place)) {
            text[place] = u'-';
            continue;
        }
        unsigned char byte = bytes[next / 2];
        text[place] = hex_digits[next % 2 == 0 ? byte >> 4 : byte & 0xF];
        ++next;
    }
    text[guid_text_length - 1] = u'}';
    text[guid_text_length] = u'\0';
}

// Stops at the first unit that does not fit. A NUL is neither digit nor dash, so a short text is
// never read past its end.
std::optional<GUID> parsed(LPCOLESTR text)
{
    if (text[0] != u'{')
        return std::nullopt;
    std::array<unsigned char, 16> bytes{};
    std::size_t next = 0;
    for (int place = 1; place < guid_text_length - 1; ++place) {
        if (is_dash_place(place)) {
            if (text[place] != u'-')
                return std::nullopt;
            continue;
        }
        std::optional<unsigned> value = digit_value(text[place]);
        if (!value)
            return std::nullopt;
        // The first digit moves up as the second arrives: '4' then 'F' gives 0x04, then 0x4F.
        bytes[next / 2] = static_cast<unsigned char>((bytes[next / 2] << 4) | *value);
        ++next;
    }
    // The order matters: the unit after the brace is read only once the brace is known to be
    // there.
    if (text[guid_text_length - 1] != u'}' || text[guid_text_length] != u'\0')
        return std::nullopt;
    return guid_of(bytes);
}

} // namespace

int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    if (lpsz == nullptr || cchMax < guid_text_length + 1)
        return 0;
    spell(rguid, lpsz);
    return guid_text_length + 1;
}

HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR *lplpsz)
{
    if (lplpsz == nullptr)
        return E_INVALIDARG;
    *lplpsz = static_cast<LPOLESTR>(CoTaskMemAlloc((guid_text_length + 1) * sizeof(OLECHAR)));
    if (*lplpsz == nullptr)
        return E_OUTOFMEMORY;
    spell(rclsid, *lplpsz);
    return S_OK;
}

HRESULT WINAPI StringFromIID(REFIID rclsid, LPOLESTR *lplpsz)
{
    return StringFromCLSID(rclsid, lplpsz);
}

HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (pclsid == nullptr)
        return E_INVALIDARG;
    // A null text names the null class, as on Windows.
    if (lpsz == nullptr) {
        *pclsid = GUID{};
        return S_OK;
    }
    // The caller's id is written only after the whole text has parsed; a refused text leaves it as
    // it was.
    std::optional<GUID> guid = parsed(lpsz);
    if (!guid)
        return CO_E_CLASSSTRING;
    *pclsid = *guid;
    return S_OK;
}
