// The results report template: the whole input is the template file. Every section that loads
// is filled with values, so the placeholder positions are exercised too.
#include "kvFuzzSupport.h"

#include "users/uResultsReport.h"

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize > size_t(cReportTemplateMaxBytes) + 16)
    return 0;
  tReportTemplate reportTemplate;
  if (!reportTemplate.LoadFromBytes(FuzzBytes(aData, aSize), QStringLiteral("fuzz")))
    return 0;
  tReportVariableValues values;
  for (int i = 0; i < cReportVariableCount; ++i)
    values[size_t(i)] = QString::number(i) + QStringLiteral("<&>");
  for (int i = 0; i < EnumCount<tReportSectionID>(); ++i) {
    const auto id = EnumFromOrd<tReportSectionID>(i);
    const QString filled = reportTemplate.GetFilledSection(id, values);
    const tReportSection& section = reportTemplate.Section(id);
    qsizetype expected = section.SectionHTML().size();
    for (const tSectionVar& var : section.SectionVars())
      expected += values[size_t(var.VarID)].size();
    if (filled.size() != expected)
      __builtin_trap();
  }
  return 0;
}
