// Tests: the texts the settings store reports, kept while the recorder lives.
#pragma once

#include <string>
#include <vector>

#include "base/registry/Regstore.h"

namespace qm::testing {

class RecordedRegistryErrors final : public TRegistryErrorSink {
  public:
    RecordedRegistryErrors() : token_(RegistryErrorSink.Install(*this)) {}
    void RegistryError(const std::string& text) override { texts.push_back(text); }

    std::vector<std::string> texts;

  private:
    SeamToken token_;
};

} // namespace qm::testing
