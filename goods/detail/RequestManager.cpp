/*
 * Gives the fallback answer before returning; an empty block is skipped.
 */
#include "goods/detail/RequestManager.h"

void RequestManager::requestDataWithCompletionBlock(ListBlock block) {
    if (block) block(false, {}, std::nullopt);
}
