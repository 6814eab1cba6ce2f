// The GW008 bind-answer check on any bytes: the first byte is the length
// field as received, the next two the transmitter identifier, the rest the
// answer (any size). An identifier comes back only for a matching answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/gw008_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const unsigned length_field = data[0];
    const uint8_t txid[2] = {data[1], data[2]};
    const std::span<const uint8_t> answer(data + 3, size - 3);
    const int id = GW008_AnswerRxId(answer, length_field, txid);
    if (id < 0) return 0;
    const bool ours = length_field == GW008_ANSWER_SIZE && answer.size() >= GW008_ANSWER_SIZE &&
                      answer[0] == txid[0] && answer[14] == txid[1] && id == answer[13];
    if (!ours) abort();
    return 0;
}
