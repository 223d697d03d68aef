// The setup program's engine host: engine output is collected into whole
// lines for the progress console; errors and questions become message boxes
// owned by the progress dialog, and the buttons become the engine's answers.
#pragma once

#include <cstdint>
#include <string>

#include "core/engine_host.h"

class SetupUi;

class SetupHost : public EngineHost {
public:
    // One reference, held by whoever registers the host.
    explicit SetupHost(SetupUi* owner);

    int release() override;
    int error_box(const char* caption, const char* text) override;
    int print(const char* text) override;
    int ask(const char* caption, const char* text, int flags, char* answer) override;

    // The box kind that ask shows for the engine's ask flags.
    static int box_kind(int flags);

    // What the installation's outcome depends on beside the engine's error
    // code: an error the engine reported, and a question given up with Cancel.
    int errors_reported() const { return errors_; }
    bool cancelled() const { return cancelled_; }
    // Output still waiting for the end of its line.
    const std::string& pending() const { return line_buf_; }

private:
    ~SetupHost() override = default;

    int32_t refs_ = 1;
    SetupUi* owner_;
    // Grows as needed: a line that carries long paths never overruns it.
    std::string line_buf_;
    int errors_ = 0;
    bool cancelled_ = false;
    static constexpr int RETRIES_OFFERED = 1;
    int retries_ = 0;
};
