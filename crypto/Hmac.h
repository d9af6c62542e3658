// HMAC (RFC 2104) over SHA-1 and RIPEMD-160, and PBKDF2 (RFC 2898) over them.
#pragma once

#include <cstddef>
#include <cstdint>

#define PRF_HMAC_SHA1 1
#define PRF_HMAC_RIPEMD160 2
#define HMAC_BLOCK_SIZE 64
#define HMAC_OUTPUT_SIZE 20

void CopyBytes(const uint8_t *Source, uint8_t *Destination, size_t Length);

// Out receives the first OutLength (at most 20) bytes of the MAC.
void HmacSha1(const uint8_t *Key, size_t KeyLength, const uint8_t *Data, size_t DataLength,
              uint8_t *Out, size_t OutLength);
void Pbkdf2HmacSha1(const uint8_t *Password, size_t PasswordLength, const uint8_t *Salt,
                    size_t SaltLength, uint32_t Iterations, uint8_t *Out, size_t OutLength);

#ifndef KORV_PROGRAM_BUILD
void HmacRipemd160(const uint8_t *Key, size_t KeyLength, const uint8_t *Data, size_t DataLength,
                   uint8_t *Out, size_t OutLength);
void Pbkdf2HmacRipemd160(const uint8_t *Password, size_t PasswordLength, const uint8_t *Salt,
                         size_t SaltLength, uint32_t Iterations, uint8_t *Out, size_t OutLength);
#endif
