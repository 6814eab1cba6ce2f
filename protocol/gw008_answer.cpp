/*
 * Accepts a bind answer only after checking its length and identifier, then returns byte 13.
 */
#include "protocol/gw008_answer.h"

int GW008_AnswerRxId(std::span<const uint8_t> answer, unsigned length_field, const uint8_t txid[2]) {
    if (length_field != GW008_ANSWER_SIZE || answer.size() < GW008_ANSWER_SIZE) return -1;
    if (answer[0] != txid[0] || answer[14] != txid[1]) return -1;
    return answer[13];
}
