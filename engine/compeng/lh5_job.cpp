/*
 * Starts a job from its settings and frees its memory when destroyed.
 */
#include "compeng/lh5_job.h"

Lh5Job::Lh5Job(const CoderSettings& settings)
    : progress_on(settings.progress_on),
      coded_bytes(settings.coded_bytes),
      lz_search_kind(settings.lz_search_kind) {}

Lh5Job::~Lh5Job() {
    lz_encode_free();
    huf_free_tables();
}
