// The import library's exports land here.
