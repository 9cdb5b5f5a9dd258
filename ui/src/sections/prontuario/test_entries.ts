// Chart entries for the tests: an evolution signed by the same physician,
// with whatever the test changes.
import type { Entry } from "./types";

export function entrada(id: string, visitDate: string, writtenAt: string, extra: Partial<Entry> = {}): Entry {
  return {
    id,
    kind: "evolution",
    visitDate,
    writtenAt,
    author: "Dra. Helena Prado",
    authorRegistry: "CRM-SP 123456",
    amends: null,
    subjective: "",
    objective: "",
    assessment: "",
    plan: "",
    ...extra,
  };
}
