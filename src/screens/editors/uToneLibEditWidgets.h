#pragma once
// Widgets the tone-library editors build alike: plain-text labels and the styled text buttons.

#include "controls/dmStyling.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

// A transparent plain-text label in that point size and colour.
inline QLabel* MakeToneEditLabel(QWidget* aParent, double aFontSize, const QString& aColor)
{
  auto* label = new QLabel(aParent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSizeF(aFontSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(aColor));
  return label;
}

// An 84 × 23 text button at (aX, aY) in the styling's look named aStyle.
inline QPushButton* MakeToneEditButton(QWidget* aParent, int aX, int aY, const QString& aStyle)
{
  auto* button = new QPushButton(aParent);
  button->setGeometry(aX, aY, 84, 23);
  button->setObjectName(aStyle);
  button->setStyleSheet(TDataModule_Styling::StyleSheet(aStyle));
  return button;
}
