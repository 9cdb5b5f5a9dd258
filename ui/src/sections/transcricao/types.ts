// The replies of the speech-model commands that this section reads.

export interface ArquivoQueFalta {
  file: string;
  purpose: string;
  bytes: number;
}

// `estado_da_transcricao`
export interface EstadoDaTranscricao {
  model: string;
  gpu: boolean;
  missing: ArquivoQueFalta[];
  missingBytes: number;
}

// "transcricao-download"
export interface ProgressoDoDownload {
  file: string;
  received: number;
  total: number;
}
