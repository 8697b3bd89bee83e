#pragma once
// HTML templates made of named sections with "[[name]]" placeholders. The reports, the
// shortcut page and the course lesson plans are written with them.
//
// Template text:
//   <!--TEMPLATE_SECTION_BEGIN DocHeader-->
//   <h1>[[Title]]</h1>
//   <!--TEMPLATE_SECTION_END-->
// Text outside sections is ignored. The line breaks right after the begin marker and right
// before the end marker do not belong to the content.
//
// Merging puts the given contents in as they are: a caller that fills in a text coming from a
// user, a file or the network escapes it first (tHtml::Escape).

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;

class tHTMLtemplateSection
{
public:
  tHTMLtemplateSection(const QString& aSectionID, const QString& aHTMLContent)
      : fSectionID(aSectionID), fHTMLContent(aHTMLContent)
  {}

  // The content with every "[[" + aIDlist[i] + "]]" (any case) replaced by aContentlist[i], one
  // identifier after the other in list order (so a content put in earlier is searched by the
  // identifiers after it). Lists of different lengths are an assertion failure.
  QString GetMergedContent(const QStringList& aIDlist, const QStringList& aContentlist) const;
  // Appends GetMergedContent and CR LF.
  void AddMergedContent(QString& aHTMLstring, const QStringList& aIDlist, const QStringList& aContentlist) const;

  QString fSectionID;
  QString fHTMLContent;
};

class tHTMLtemplate
{
public:
  tHTMLtemplate() = default;
  tHTMLtemplate(const tHTMLtemplate&) = delete;
  tHTMLtemplate& operator=(const tHTMLtemplate&) = delete;

  // Each loader appends the sections it finds to those already held and returns the ids of
  // aRequiredSections the text lacks, joined with ", " (empty when all were found). A malformed
  // template never throws; a file or resource that cannot be read throws std::runtime_error.
  QString LoadFromFile(const QString& aFilename, const QStringList& aRequiredSections);
  // The whole stream, from position 0.
  QString LoadFromStream(QIODevice& aStream, const QStringList& aRequiredSections);
  // A template compiled into the program: the Qt resource ":/rcdata/" + aResourseID.
  QString LoadFromResource(const QString& aResourseID, const QStringList& aRequiredSections);

  // The first section whose id equals aSectionID (case-sensitive); nullptr when none.
  tHTMLtemplateSection* GetTemplateSection(const QString& aSectionID) const;
  int SectionCount() const { return static_cast<int>(fTemplateSectionList.size()); }

private:
  QString ParseTemplate(const QString& aText, QStringList aRequiredSections);
  QString LoadFromBytes(const QByteArray& aBytes, const QStringList& aRequiredSections);

  std::vector<std::unique_ptr<tHTMLtemplateSection>> fTemplateSectionList;
};
