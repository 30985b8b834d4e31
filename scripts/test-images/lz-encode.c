// SPDX-License-Identifier: Apache-2.0
// lz-encode lzvn|lzfse < DATA > COMPRESSED
//
// The Mac's own compressors for the test images' compressed files, built by
// make-test-images against Apple's reference LZFSE/LZVN encoder as Debian's
// apfs-dkms ships it (its lzfse/ folder; not kept in this repository).
//
// "lzvn" writes the bare LZVN stream, ending in its end-of-stream opcode:
// what decmpfs keeps after its header (type 7) or in each 64 KiB chunk of a
// resource fork (type 8), with none of the "bvxn" block header the LZFSE
// frame wraps around it. "lzfse" writes a whole LZFSE frame ("bvx2" blocks
// for input past 4 KiB), what decmpfs type 11 keeps.
#include "lzfse.h"
#include "lzfse_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char* read_all(size_t* size)
{
    size_t capacity = 1 << 16;
    unsigned char* data = malloc(capacity);
    *size = 0;
    for (;;) {
        if (!data) {
            return NULL;
        }
        const size_t got = fread(data + *size, 1, capacity - *size, stdin);
        *size += got;
        if (got == 0) {
            return ferror(stdin) ? NULL : data;
        }
        if (*size == capacity) {
            capacity *= 2;
            data = realloc(data, capacity);
        }
    }
}

int main(int argc, char** argv)
{
    if (argc != 2 || (strcmp(argv[1], "lzvn") != 0 && strcmp(argv[1], "lzfse") != 0)) {
        fprintf(stderr, "usage: lz-encode lzvn|lzfse < data > compressed\n");
        return 2;
    }
    size_t size = 0;
    unsigned char* data = read_all(&size);
    if (!data) {
        perror("lz-encode: stdin");
        return 1;
    }
    // Room for data that does not compress, and the encoders' own margins.
    const size_t room = size + size / 2 + 4096;
    unsigned char* out = malloc(room);
    void* scratch = malloc(lzfse_encode_scratch_size() + 1);
    if (!out || !scratch) {
        return 1;
    }
    const size_t written = strcmp(argv[1], "lzvn") == 0
                               ? lzvn_encode_buffer(out, room, data, size, scratch)
                               : lzfse_encode_buffer(out, room, data, size, scratch);
    if (written == 0) {
        fprintf(stderr, "lz-encode: %s could not encode %zu bytes\n", argv[1], size);
        return 1;
    }
    fwrite(out, 1, written, stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}
