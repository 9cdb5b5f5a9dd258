import { rotuloDoTipo } from "../../kit/constants";
import { formatarDataEHora } from "../../kit/dates";
import { resultadosEmTexto } from "../../kit/blood_results";
import { formatarMedida } from "../../kit/numbers";
import { guardadaComDuvida } from "../../kit/patient_sex";
import { textoDoAchado } from "./history_view";
import type { Achado, Record as Registro } from "./types";

// One stored record with its actions, its note (or the note editor), the
// search's hits in it and its measures.
export function RegistroDoHistorico({
  registro,
  daReferencia,
  editando,
  nota,
  achados,
  aoMudarNota,
  aoMarcar,
  aoAnotar,
  aoRemover,
  aoSalvarNota,
  aoCancelarNota,
}: {
  registro: Registro;
  daReferencia: boolean;
  editando: boolean;
  nota: string;
  achados: Achado[] | null;
  aoMudarNota: (texto: string) => void;
  aoMarcar: () => void;
  aoAnotar: () => void;
  aoRemover: () => void;
  aoSalvarNota: () => void;
  aoCancelarNota: () => void;
}) {
  return (
    <article className="registro">
      <header>
        <strong>{rotuloDoTipo(registro.kind)}</strong>
        <span className="nota">
          {" · "}
          {formatarDataEHora(registro.measuredAt)}
          {registro.source && ` · ${registro.source}`}
        </span>
        {daReferencia && <span className="etiqueta">referência</span>}
        {guardadaComDuvida(registro) && (
          <span
            className="etiqueta atencao"
            title="Guardada apesar da dúvida de ser deste paciente: não conta para o sexo dele nem para conferir as próximas pesagens."
          >
            guardada com dúvida
          </span>
        )}
      </header>
      <div className="acoes">
        <button
          type="button"
          className="secundario"
          title="A consulta de referência é o “antes” fixo das comparações."
          onClick={aoMarcar}
        >
          {daReferencia ? "Desmarcar referência" : "Marcar referência"}
        </button>
        <button type="button" className="secundario" onClick={aoAnotar}>
          {registro.note ? "Editar observação" : "Anotar"}
        </button>
        <button type="button" className="secundario" onClick={aoRemover}>
          Remover
        </button>
      </div>
      {editando ? (
        <div className="anotacao">
          <textarea
            rows={2}
            autoFocus
            value={nota}
            placeholder="Observação desta consulta"
            onChange={(e) => aoMudarNota(e.target.value)}
          />
          <div className="acoes">
            <button type="button" onClick={aoSalvarNota}>
              Salvar
            </button>
            <button type="button" className="secundario" onClick={aoCancelarNota}>
              Cancelar
            </button>
          </div>
        </div>
      ) : (
        registro.note && <p className="nota">{registro.note}</p>
      )}
      {achados && (
        <ul className="achados">
          {achados.map((a, i) => (
            <li key={i}>
              <span className="rotulo">{a.label}</span> {textoDoAchado(a)}
            </li>
          ))}
        </ul>
      )}
      <ul className="medidas">
        {registro.metrics.map((m) => (
          <li key={m.key}>
            {m.label} <strong>{formatarMedida(m.value, m.unit, m.key, m.qualifier)}</strong>
          </li>
        ))}
        {/* A blood result printed as no number, as the laboratory wrote it. */}
        {registro.kind === "blood" &&
          resultadosEmTexto({ metrics: registro.metrics, details: registro.details ?? [] }).map((t) => (
            <li key={`texto-${t.detalhe}`}>
              {t.label} <strong>{t.texto}</strong>
            </li>
          ))}
      </ul>
    </article>
  );
}
