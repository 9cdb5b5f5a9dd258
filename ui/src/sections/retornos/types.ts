// `quem_chamar`, with only the fields the recall section reads.

export interface LinhaDeRetorno {
  name: string;
  phone: string | null;
  contactNote: string | null;
  whatsapp: string | null;
  tel: string | null;
  lastVisit: string | null;
  dueOn: string | null;
  note: string;
}

export interface QuemChamar {
  rows: LinhaDeRetorno[];
  overdue: number;
  dueSoon: number;
}
