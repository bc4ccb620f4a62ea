// How far a channel of a shot in the page may be from the desktop's, both
// shrunk to a quarter: docs/testing.md says how it was measured.
export const kTolerance = Number(process.env.GLINT_WEB_TOLERANCE || 6);
