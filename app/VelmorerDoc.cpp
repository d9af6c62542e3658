/*
 * Gives the framework's document template an empty document class to create.
 */
#include "app/VelmorerDoc.h"

IMPLEMENT_DYNCREATE(CVelmorerDoc, CDocument)

CVelmorerDoc::CVelmorerDoc() {}

CVelmorerDoc::~CVelmorerDoc() {}

BOOL CVelmorerDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
