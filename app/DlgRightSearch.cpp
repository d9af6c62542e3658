// The right pane's end of a search: the walk posts each container it finds, and only this
// thread touches the list and the result paths.
#include "app/DlgRight.h"

#include "app/SearchWalk.h"

#include <memory>

void CDlgRight::BeginSearchResults()
{
    SearchResultPaths.RemoveAll();
    ShowSearchResults();
    m_SearchRunning = TRUE;
}

LRESULT CDlgRight::OnSearchFound(WPARAM, LPARAM lParam)
{
    std::unique_ptr<CString> path(reinterpret_cast<CString *>(lParam));
    SearchResultPaths.Add(*path);
    if (!IsListedPath(*path) && !m_Store.Contains(*path))
        AddSearchRow(*path, SearchRowSize(*path));
    return 0;
}

LRESULT CDlgRight::OnSearchDone(WPARAM, LPARAM)
{
    m_SearchRunning = FALSE;
    return 0;
}
