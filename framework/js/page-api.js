// The framework's page API bundle: defines window.__VIREO__ with its members. Placeholder until the
// built-in plug-ins' page API is written; it defines nothing yet.
void 0;
