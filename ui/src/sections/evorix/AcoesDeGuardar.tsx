// The header actions of a scoring panel: clear the scores, store them.
export function AcoesDeGuardar({ aoLimpar, aoGuardar }: { aoLimpar: () => void; aoGuardar: () => void }) {
  return (
    <div className="acoes">
      <button type="button" className="secundario" onClick={aoLimpar}>
        Limpar
      </button>
      <button type="button" onClick={aoGuardar}>
        Guardar no histórico
      </button>
    </div>
  );
}
