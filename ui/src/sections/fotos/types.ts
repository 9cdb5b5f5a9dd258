// The answers the photos section reads.

// `pasta_do_paciente` and `criar_pasta_do_paciente`.
export interface PastaDoPaciente {
  path: string;
  exists: boolean;
  folderName: string;
}

// One photo of `listar_fotos`; `modified` is the file's last-write time.
export interface Foto {
  path: string;
  name: string;
  modified: string | null;
  sizeBytes?: number;
}

// A photo `listar_fotos` does not show because it may be another patient's
// (a link, a second name in another patient's folder): the reason names
// where the link leads or the other name lies. It has no path to show it by.
export interface FotoRecusada {
  name: string;
  problem: string;
}

export type Vista = "front" | "back" | "rightSide" | "leftSide" | "side" | "detail";

export interface FotoDaSessao {
  path: string;
  name: string;
  view: Vista | null;
}

// One consultation day of `sessoes_de_fotos`.
export interface SessaoDeFotos {
  date: string;
  photos: FotoDaSessao[];
}

export interface EstadoDaNuvem {
  pending: number;
  names: string[];
}

export interface PlanoDeRemocao {
  plan: "delete" | "archive";
  files: number;
  records: number;
}
