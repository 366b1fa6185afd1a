// The opener plug-in's page API: adds window.__VIREO__.opener. Placeholder until the opener's page
// API is written; it defines nothing yet.
void 0;
